// SIGNUM: the sign of every number as an integer -1, 0 or 1, and the one
// instantiation of the monadic frame for it that its worker half links to.
#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/math.h"
#include "tavrin/scalar.h"

struct SignumRule {
    static constexpr uint16_t opcode = SIGNUM;
    static constexpr monadic_worker_half worker = vec_signum;
    static constexpr bool accepts(uint32_t kind) { return kind >= INTEGER && kind <= OCTONION; }
    static constexpr bool infallible(uint32_t kind) { return accepts(kind); }
    static constexpr uint32_t traits = UNMARKED;
    static constexpr bool unmarked(uint32_t) { return true; }

    // A NaN gives 0 as a real, -1 where it decides a complex sign and 1 in
    // a quaternion or octonion. Values are stored cartesian in every form.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        int64_t sign;
        if constexpr (K == INTEGER) {
            sign = (s.value.integer > 0) - (s.value.integer < 0);
        } else if constexpr (K == REAL) {
            sign = (s.value.real > 0) - (s.value.real < 0);
            mc.flops += 1;
        } else if constexpr (K == COMPLEX) {
            double re = s.value.complex_[0], im = s.value.complex_[1];
            double decider = re != 0 ? re : im;
            sign = decider != 0 ? (decider > 0 ? 1 : -1) : 0;
            mc.flops += decider != 0 ? 3 : 2;
        } else if constexpr (K == QUATERNION) {  // the sign tests count in slot 0
            const double* c = s.quaternion;
            sign = static_cast<int64_t>(csgnquat(c[0], c[1], c[2], c[3]));
        } else {
            const double* c = s.value.octonion;
            sign = static_cast<int64_t>(csgnocto(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]));
        }
        r.kind = INTEGER;
        r.form = FORM_NUMBER;
        r.value.integer = sign;
        return HASINTEGER;
    }
};

MONADIC_FRAME_INSTANCES(SignumRule);

void signum(space* top, space* instruction, space* quads, int copy) {
    monadic_main<SignumRule>(top, instruction, quads, copy);
}
