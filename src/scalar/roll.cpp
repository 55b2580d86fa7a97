// ROLL: every number replaced by a whole number drawn between 1 and it, as
// a die with that many faces, and the one instantiation of the monadic frame
// for it that its worker half links to.
#include "draws.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct RollRule : CharacterNumericRule<ROLL, vec_roll> {
    // 0 gives NaN without a draw; a draw that no 64-bit integer holds is
    // truncated as a real, so NaN and the infinities stay.
    static double component(double c, monadic_context& mc) {
        mc.flops += 5;
        if (c == 0) return NaN();
        double t = std::trunc((drawn(mc) * c) * DRAWSCALE);
        return c < 0 ? t + (-1) : t + 1;
    }

    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == ASCII) {
            return rollcharacter(r, s.value.ascii, mc);
        } else if constexpr (K == INTEGER) {
            int64_t n = s.value.integer;
            if (n == 0) {
                const double nan = NaN();
                return drawnnumber<REAL>(r, &nan, mc);
            }
            int64_t t = static_cast<int64_t>(drawn(mc) * (static_cast<double>(n) * DRAWSCALE));
            r.kind = INTEGER;
            r.form = FORM_NUMBER;
            r.attributes = DRAWN;
            r.value.integer = n < 0 ? t - 1 : t + 1;
            mc.flops += 3;
            return HASINTEGER | ISPROBABLE;
        } else {
            double q[parts<K>];
            readparts<K>(s, q);
            for (double& c : q) c = component(c, mc);
            return drawnnumber<K>(r, q, mc);
        }
    }
};

MONADIC_FRAME_INSTANCES(RollRule, int64_t*);

void roll(space* top, space* instruction, space* quads, int copy, int64_t* prng) {
    monadic_main<RollRule>(top, instruction, quads, copy, prng);
}
