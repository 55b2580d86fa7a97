// DIRECTION: the sign of an integer or a real as an integer, the unit value
// x/|x| of a complex number, quaternion or octonion; and the one
// instantiation of the monadic frame for it that its worker half links to.
#include <cmath>

#include "monadic_frame.h"
#include "truth.h"
#include "tavrin/instructions.h"
#include "tavrin/math.h"
#include "tavrin/scalar.h"

namespace {
// Past the plain range of the squares the unit value still fits: it is
// formed in long double.
[[gnu::cold, gnu::noinline]] void wideunit(const double* c, double* out, int m) {
    long double k = 1.0L / std::sqrt(widesquares(c, m));
    for (int p = 0; p < m; p++) out[p] = static_cast<double>(c[p] * k);
}
}  // namespace

struct DirectionRule : NumericRule<DIRECTION, vec_direction> {
    // Values are stored cartesian in every form, so a polar value is scaled
    // like any other and keeps its form. A zero has no direction: nothing
    // tests for it, and every component comes out NaN.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        r.kind = K;
        if constexpr (K == INTEGER || K == REAL) {
            r.kind = INTEGER;
            r.form = s.form;
            if constexpr (K == INTEGER) {
                r.value.integer = (s.value.integer > 0) - (s.value.integer < 0);
            } else {
                r.value.integer = (s.value.real > 0) - (s.value.real < 0);
                mc.flops += 1;
            }
            return HASINTEGER;
        } else {
            constexpr int m = parts<K>;
            if constexpr (K == OCTONION)
                r.form = s.form & (FORM_CARTESIAN | FORM_POLAR) ? s.form : uint16_t{FORM_NUMBER};
            else
                r.form = s.form == FORM_CARTESIAN || s.form == FORM_POLAR ? s.form : uint16_t{FORM_NUMBER};
            const double* c = componentsof<K>(s);
            double squares = 0;
            for (int p = 0; p < m; p++) squares += c[p] * c[p];
            double* out = resultcomponents<K>(r, mc);
            if (plainsquares(squares)) [[likely]] {
                double k = 1.0 / std::sqrt(squares);
                for (int p = 0; p < m; p++) out[p] = c[p] * k;
            } else {
                wideunit(c, out, m);
            }
            mc.flops += 2 * m;
            return kindbit(K);
        }
    }
};

MONADIC_FRAME_INSTANCES(DirectionRule);

void direction(space* top, space* instruction, space* quads, int copy) {
    monadic_main<DirectionRule>(top, instruction, quads, copy);
}
