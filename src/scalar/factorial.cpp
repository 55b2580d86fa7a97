// FACTORIAL: x! = Gamma(x + 1) of every number, and the one instantiation of
// the monadic frame for it that its worker half links to.
#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/math.h"
#include "tavrin/scalar.h"

struct FactorialRule {
    static constexpr uint16_t opcode = FACTORIAL;
    static constexpr monadic_worker_half worker = vec_factorial;
    static constexpr uint32_t traits = TOLERANT | IMPOSSIBLE | UNMARKED;
    static constexpr bool tolerant = true;
    static constexpr bool accepts(uint32_t kind) { return kind >= INTEGER && kind <= COMPLEX; }
    static constexpr bool infallible(uint32_t) { return false; }
    static constexpr bool impossible(uint32_t kind) { return kind == QUATERNION || kind == OCTONION; }
    static constexpr bool unmarked(uint32_t) { return true; }

    static constexpr int64_t factorials[13] = {1,      1,       2,        6,         24,
                                               120,    720,     5040,     40320,     362880,
                                               3628800, 39916800, 479001600};

    // Integers 0 to 12 stay integers; the kernels leave their error code in
    // this thread's own word. Values are stored cartesian whatever their
    // form, so a polar complex is taken by its stored parts.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        r.form = FORM_NUMBER;
        if constexpr (K == INTEGER) {
            if (static_cast<uint64_t>(s.value.integer) <= 12) {
                r.kind = INTEGER;
                r.value.integer = factorials[s.value.integer];
                return HASINTEGER;
            }
        }
        if constexpr (K == INTEGER || K == REAL) {
            double x;
            readparts<K>(s, &x);
            r.kind = REAL;
            r.value.real = factor(x);
            if (aplerr) refuse(aplerr, mc.top, mc.instruction);
            return HASREAL;
        } else {
            r.kind = COMPLEX;
            gammax(s.value.complex_, r.value.complex_, 0, mc.tolerance);
            if (aplerr) refuse(aplerr, mc.top, mc.instruction);
            return HASCOMPLEX;
        }
    }
};

MONADIC_FRAME_INSTANCES(FactorialRule);

void factorial(space* top, space* instruction, space* quads, int copy) {
    monadic_main<FactorialRule>(top, instruction, quads, copy);
}
