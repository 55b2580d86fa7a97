// NOT: bit patterns complemented, characters and integers given the
// complement of their truth, numbers the complement 1 - x of their truth
// degree; and the one instantiation of the monadic frame for it.
#include <bit>

#include "truth.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct NotRule : CharacterNumericRule<NOT, vec_not> {
    static constexpr uint32_t traits = UNMARKED;
    static constexpr bool unmarked(uint32_t kind) { return kind == REAL; }

    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        bool binary = s.form == FORM_BINARY;
        if constexpr (K == ASCII) {
            if (!binary) return booleaninteger(r, s.value.ascii <= 0x20, 0);
            r = s;
            r.value.ascii = static_cast<unsigned char>(~s.value.ascii);
            return HASASCII;
        } else if constexpr (K == INTEGER) {
            if (!binary) return booleaninteger(r, s.value.integer <= 0, 0);
            r = s;
            r.value.integer = s.value.integer ^ 0xFFFFFFFF;
            return HASINTEGER;
        } else if constexpr (K == REAL) {
            uint16_t attributes = binary ? r.attributes : 0;
            r = element{};
            r.kind = REAL;
            r.attributes = attributes;
            if (binary) {
                r.form = FORM_BINARY;
                r.value.real = std::bit_cast<double>(~std::bit_cast<uint64_t>(s.value.real));
            } else {
                r.form = FORM_LOGICAL;
                r.value.real = 1.0 - clamp01(s.value.real);
            }
            return HASREAL;
        } else {
            // a hypercomplex truth value keeps its degrees beyond [0, 1]
            bool unclamped = K != COMPLEX && truthform(s.form);
            uint16_t form = unclamped ? s.form : uint16_t{FORM_LOGICAL};
            return eachpart<K>(s, r, mc, form, r.attributes,
                               [unclamped](double x) { return 1.0 - (unclamped ? x : clamp01(x)); });
        }
    }
};

MONADIC_FRAME_INSTANCES(NotRule);

void not_(space* top, space* instruction, space* quads, int copy) {
    monadic_main<NotRule>(top, instruction, quads, copy);
}
