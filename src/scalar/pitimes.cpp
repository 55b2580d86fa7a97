// PITIMES: every number times pi, and the one instantiation of the monadic
// frame for it that its worker half links to.
#include <numbers>

#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct PitimesRule : NumericRule<PITIMES, vec_pitimes> {
    static constexpr uint32_t traits = UNMARKED;
    static constexpr bool unmarked(uint32_t kind) { return kind == INTEGER || kind == REAL; }

    // Every part is multiplied, whatever the form, which the result keeps;
    // an octonion counts 4 operations, as its weight has it.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        constexpr double PI = std::numbers::pi;
        constexpr int n = parts<K>;
        double q[n];
        readparts<K>(s, q);
        for (int k = 0; k < n; k++) q[k] *= PI;
        r.form = s.form;
        r.kind = K == INTEGER ? REAL : K;
        writeparts<K == INTEGER ? REAL : K>(r, q, mc.octonion);
        mc.flops += n < 4 ? n : 4;
        return K == INTEGER ? uint32_t{HASREAL} : kindbit(K);
    }
};

MONADIC_FRAME_INSTANCES(PitimesRule);

void pitimes(space* top, space* instruction, space* quads, int copy) {
    monadic_main<PitimesRule>(top, instruction, quads, copy);
}
