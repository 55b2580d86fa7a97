// MAGNITUDE: the absolute value of an integer or a real, the norm of a
// complex number, quaternion or octonion as a real; and the one
// instantiation of the monadic frame for it that its worker half links to.
#include <cmath>

#include "monadic_frame.h"
#include "truth.h"
#include "tavrin/instructions.h"
#include "tavrin/math.h"
#include "tavrin/scalar.h"

struct MagnitudeRule {
    static constexpr uint16_t opcode = MAGNITUDE;
    static constexpr monadic_worker_half worker = vec_magnitude;
    static constexpr bool accepts(uint32_t kind) { return kind >= INTEGER && kind <= OCTONION; }
    static constexpr bool infallible(uint32_t kind) { return accepts(kind); }
    static constexpr uint32_t traits = UNMARKED;
    static constexpr bool unmarked(uint32_t kind) { return kind == INTEGER || kind == REAL; }

    // Values are stored cartesian in every form, so a polar value's norm is
    // computed like any other. It is +infinity only where it exceeds the
    // largest double itself.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        r.form = FORM_NUMBER;
        if constexpr (K == INTEGER) {
            uint64_t x = static_cast<uint64_t>(s.value.integer);
            r.kind = INTEGER;
            r.value.integer = static_cast<int64_t>(s.value.integer < 0 ? 0 - x : x);
            return HASINTEGER;
        } else if constexpr (K == REAL) {
            r.kind = REAL;
            r.value.real = std::fabs(s.value.real);
            return HASREAL;
        } else {
            constexpr int m = parts<K>;
            const double* c = componentsof<K>(s);
            double squares = 0;
            for (int p = 0; p < m; p++) squares += c[p] * c[p];
            r.kind = REAL;
            r.value.real = norm(squares, c, m);
            mc.flops += 2 * m;
            return HASREAL;
        }
    }
};

MONADIC_FRAME_INSTANCES(MagnitudeRule);

void magnitude(space* top, space* instruction, space* quads, int copy) {
    monadic_main<MagnitudeRule>(top, instruction, quads, copy);
}
