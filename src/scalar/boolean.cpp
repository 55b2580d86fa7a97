// BOOLEAN: characters and integers become booleans by fixed tests, truth
// degrees are rounded, a degree of exactly one half by a draw; elements of
// FORM_BOOLEAN keep their value. With BOOL_R, the rounding, and the one
// instantiation of the monadic frame for it.
#include "truth.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

// Rounds one truth degree. A tie is settled by a draw, after which the
// slice's elements are drawn ones and the value probabilistic; a NaN counts
// as the degree 0, which is no tie.
static int BOOL_R(monadic_context& mc, double x) {
    double b = clamp01(x);
    if (b < 0.5) return 0;
    if (b > 0.5) return 1;
    double g;
    do g = drawunit(mc);
    while (g == b);
    mc.probable = true;
    return b > g;
}

struct BooleanRule : CharacterNumericRule<BOOLEAN, vec_boolean> {
    static constexpr uint32_t traits = UNMARKED;
    static constexpr bool unmarked(uint32_t) { return true; }

    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == ASCII || K == INTEGER) {
            return plaintruth<K>(s, r);
        } else if constexpr (K == OCTONION) {
            if (s.form == FORM_BOOLEAN)
                return eachpart<K>(s, r, mc, FORM_BOOLEAN, r.attributes, [](double x) { return x; });
            return rounded<K>(s, r, mc);
        } else {
            if (s.form == FORM_BOOLEAN) {
                r = s;
                return kindbit(K);
            }
            if constexpr (K == REAL) {
                int v = BOOL_R(mc, s.value.real);
                return booleaninteger(r, v, drawnattributes(r, mc)) | probable(mc);
            } else {
                return rounded<K>(s, r, mc);
            }
        }
    }

  private:
    // A rounded element keeps the attributes the frame gave its cell, and
    // carries DRAWN once its slice has drawn, its own draw included.
    static uint16_t drawnattributes(const element& r, const monadic_context& mc) {
        return r.attributes | (mc.probable ? DRAWN : 0);
    }
    static uint32_t probable(const monadic_context& mc) { return mc.probable ? uint32_t{ISPROBABLE} : 0; }

    template <uint32_t K> static uint32_t rounded(const element& s, element& r, monadic_context& mc) {
        const double* in = componentsof<K>(s);
        double out[parts<K>];
        for (int p = 0; p < parts<K>; p++) out[p] = BOOL_R(mc, in[p]);
        return numberresult<K>(r, mc, FORM_BOOLEAN, drawnattributes(r, mc), out) | probable(mc);
    }
};

MONADIC_FRAME_INSTANCES(BooleanRule, int64_t*);

void boolean(space* top, space* instruction, space* quads, int copy, int64_t* prng) {
    monadic_main<BooleanRule>(top, instruction, quads, copy, prng);
}
