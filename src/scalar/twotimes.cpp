// TWOTIMES: every number times two, and the one instantiation of the
// monadic frame for it that its worker half links to.
#include "scalar/monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct TwotimesRule : NumericRule<TWOTIMES, vec_twotimes> {
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        constexpr int n = parts<K>;
        double q[n];
        readparts<K>(s, q);
        for (int k = 0; k < n; k++) q[k] *= 2;
        r.form = s.form;
        if constexpr (K == INTEGER || K == REAL) {
            r.kind = REAL;
            r.attributes = s.attributes & ~(NAMED | SILENT | RMARK);
        } else {
            r.kind = K;
            r.attributes = s.attributes & ~(NAMED | SILENT);
        }
        writeparts<K == INTEGER ? REAL : K>(r, q, mc.octonion);
        mc.flops += n < 4 ? n : 4;
        return K == INTEGER ? uint32_t{HASREAL} : kindbit(K);
    }
};

MONADIC_FRAME_INSTANCES(TwotimesRule);

void twotimes(space* top, space* instruction, space* quads, int copy) {
    monadic_main<TwotimesRule>(top, instruction, quads, copy);
}
