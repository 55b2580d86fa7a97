// PROBABLY: every real and every component of a hypercomplex number, read
// as a probability, becomes a truth value drawn with that probability;
// characters and integers become booleans by fixed tests. With probable_r,
// the draw, and the one instantiation of the monadic frame for it.
#include "truth.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

// 1 with probability p: one flop for reading p, one per value drawn. A NaN
// is drawn for and gives 0.
static int probable_r(monadic_context& mc, double p) {
    mc.flops += 1;
    if (p > 1.0 || p == 1.0) return 1;
    if (p <= 0.0) return 0;
    double g;
    do {
        g = drawunit(mc);
        mc.flops += 1;
    } while (g == p);
    return p > g;
}

struct ProbablyRule : CharacterNumericRule<PROBABLY, vec_probably> {
    // The operand's form and attributes are not read.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == ASCII) {
            return booleaninteger(r, s.value.ascii > 0x20, 0);
        } else if constexpr (K == INTEGER) {
            return booleaninteger(r, s.value.integer > 0, 0);
        } else if constexpr (K == REAL) {
            return booleaninteger(r, probable_r(mc, s.value.real), DRAWN) | ISPROBABLE;
        } else {
            return eachpart<K>(s, r, mc, FORM_BOOLEAN, DRAWN,
                               [&mc](double p) -> double { return probable_r(mc, p); }) |
                   ISPROBABLE;
        }
    }
};

MONADIC_FRAME_INSTANCES(ProbablyRule, int64_t*);

void probably(space* top, space* instruction, space* quads, int copy, int64_t* prng) {
    monadic_main<ProbablyRule>(top, instruction, quads, copy, prng);
}
