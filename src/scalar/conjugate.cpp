// CONJUGATE: the rule of conjugation by element kind, and the one
// instantiation of the monadic frame for it that its worker half links to.
#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct ConjugateRule : NumericRule<CONJUGATE, vec_conjugate> {
    // Integers and reals are their own conjugates and stay whole; every
    // other kind keeps its first part and flips the rest, in any form.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == INTEGER || K == REAL) {
            r = s;
        } else {
            r.kind = K;
            r.form = (s.form & (FORM_CARTESIAN | FORM_POLAR)) ? s.form : uint16_t{FORM_NUMBER};
            if constexpr (K == COMPLEX) {
                r.value.complex_[0] = s.value.complex_[0];
                r.value.complex_[1] = -s.value.complex_[1];
            } else if constexpr (K == QUATERNION) {
                r.quaternion[0] = s.quaternion[0];
                for (int p = 1; p < 4; p++) r.quaternion[p] = -s.quaternion[p];
            } else {
                mc.octonion[0] = s.value.octonion[0];
                for (int p = 1; p < 8; p++) mc.octonion[p] = -s.value.octonion[p];
            }
        }
        return kindbit(K);
    }
};

MONADIC_FRAME_INSTANCES(ConjugateRule);

void conjugate(space* top, space* instruction, space* quads, int copy) {
    monadic_main<ConjugateRule>(top, instruction, quads, copy);
}
