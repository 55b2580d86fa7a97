// TRUNCATE: every number truncated toward zero, and the one instantiation
// of the monadic frame for it that its worker half links to.
#include "rounding.h"

struct TruncateRule : NumericRule<TRUNCATE, vec_Truncate> {
    static constexpr uint32_t traits = UNMARKED | STAYS;
    static constexpr bool unmarked(uint32_t) { return true; }
    static bool stays(const space& operand) { return integral(operand); }

    // Every form is truncated by its stored parts and kept; -0.3 gives -0.0,
    // which is the integer 0.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        r.form = s.form;
        if constexpr (K == INTEGER) {
            r.kind = INTEGER;
            r.value.integer = s.value.integer;
            return HASINTEGER;
        } else if constexpr (K == REAL) {
            mc.flops += 2;
            return roundedreal(std::trunc(s.value.real), r);
        } else {
            constexpr int m = parts<K>;
            const double* c = componentsof<K>(s);
            double* out = resultcomponents<K>(r, mc);
            for (int p = 0; p < m; p++) out[p] = std::trunc(c[p]);
            r.kind = K;
            mc.flops += 2 * m;
            return kindbit(K);
        }
    }
};

MONADIC_FRAME_INSTANCES(TruncateRule);

void Truncate(space* top, space* instruction, space* quads, int copy) {
    monadic_main<TruncateRule>(top, instruction, quads, copy);
}
