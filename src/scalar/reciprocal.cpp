// RECIPROCAL: 1/x of every number, integers and reals as reals, and the
// inverse (the conjugate over the squared norm) of a complex number,
// quaternion or octonion; and the one instantiation of the monadic frame for
// it that its worker half links to.
#include "monadic_frame.h"
#include "truth.h"
#include "tavrin/instructions.h"
#include "tavrin/math.h"
#include "tavrin/scalar.h"

namespace {
// The conjugate of c times k, the reciprocal of its squared norm.
template <class F> void inverse(const double* c, F k, double* out, int m) {
    out[0] = static_cast<double>(c[0] * k);
    for (int p = 1; p < m; p++) out[p] = static_cast<double>(-(c[p] * k));
}

// Past the plain range the squares or k overflow or lose bits: k in long
// double.
[[gnu::cold, gnu::noinline]] void wideinverse(const double* c, double* out, int m) {
    inverse(c, 1.0L / widesquares(c, m), out, m);
}
}  // namespace

struct ReciprocalRule : NumericRule<RECIPROCAL, vec_reciprocal> {
    static constexpr uint32_t traits = UNMARKED;
    static constexpr bool unmarked(uint32_t kind) { return kind >= INTEGER && kind <= COMPLEX; }

    // Values are stored cartesian in every form, so a polar value is
    // inverted like any other and keeps its form. Nothing tests for zero:
    // IEEE arithmetic gives the infinities and NaNs.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        r.kind = K;
        r.form = s.form;
        if constexpr (K == INTEGER || K == REAL) {
            r.kind = REAL;
            double x = K == INTEGER ? static_cast<double>(s.value.integer) : s.value.real;
            r.value.real = 1.0 / x;
            return HASREAL;
        } else {
            constexpr int m = parts<K>;
            if constexpr (K != COMPLEX)
                if (s.form != FORM_CARTESIAN && s.form != FORM_POLAR) r.form = FORM_NUMBER;
            const double* c = componentsof<K>(s);
            double squares = 0;
            for (int p = 0; p < m; p++) squares += c[p] * c[p];
            double* out = resultcomponents<K>(r, mc);
            if (plainsquares(squares)) [[likely]]
                inverse(c, 1.0 / squares, out, m);
            else
                wideinverse(c, out, m);
            mc.flops += 2 * m - 1;
            return kindbit(K);
        }
    }
};

MONADIC_FRAME_INSTANCES(ReciprocalRule);

void reciprocal(space* top, space* instruction, space* quads, int copy) {
    monadic_main<ReciprocalRule>(top, instruction, quads, copy);
}
