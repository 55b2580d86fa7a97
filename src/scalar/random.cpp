// RANDOM: every number replaced by a real drawn between 0 and it, and the
// one instantiation of the monadic frame for it that its worker half links
// to.
#include <cfloat>

#include "draws.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct RandomRule : CharacterNumericRule<RANDOM, vec_Random> {
    // Every component draws, 0 too. Where the draw times c would overflow,
    // the draw is scaled first, so that the result stays inside the range.
    static double scaled(double c, monadic_context& mc) {
        double r = drawn(mc);
        if (std::fabs(c) > DBL_MAX / 2147483646) return (r * DRAWSCALE) * c;
        return (r * c) * DRAWSCALE;
    }

    // An integer counts 3 like a real; complex numbers, quaternions and
    // octonions 6, 12 and 24.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == ASCII) {
            return rollcharacter(r, s.value.ascii, mc);
        } else {
            double q[parts<K>];
            readparts<K>(s, q);
            for (double& c : q) c = scaled(c, mc);
            mc.flops += K == INTEGER || K == REAL ? 3 : 3 * parts<K>;
            return drawnnumber<K == INTEGER ? REAL : K>(r, q, mc);
        }
    }
};

MONADIC_FRAME_INSTANCES(RandomRule, int64_t*);

void Random(space* top, space* instruction, space* quads, int copy, int64_t* prng) {
    monadic_main<RandomRule>(top, instruction, quads, copy, prng);
}
