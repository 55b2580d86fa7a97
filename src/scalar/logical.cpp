// LOGICAL: characters and integers become booleans, numbers become truth
// degrees clamped to [0, 1], truth values pass unchanged; and the one
// instantiation of the monadic frame for it.
#include "truth.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct LogicalRule : CharacterNumericRule<LOGICAL, vec_logical> {
    static constexpr uint32_t traits = UNMARKED;
    static constexpr bool unmarked(uint32_t) { return true; }

    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == ASCII || K == INTEGER) {
            return plaintruth<K>(s, r);
        } else if (K != OCTONION && truthform(s.form)) {
            r = s;
            return kindbit(K);
        } else {
            // an octonion truth value is copied component by component
            bool keep = truthform(s.form);
            return eachpart<K>(s, r, mc, FORM_LOGICAL, r.attributes,
                               [keep](double x) { return keep ? x : clamp01(x); });
        }
    }
};

MONADIC_FRAME_INSTANCES(LogicalRule);

void logical(space* top, space* instruction, space* quads, int copy) {
    monadic_main<LogicalRule>(top, instruction, quads, copy);
}
