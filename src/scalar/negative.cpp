// NEGATIVE: the rule of negation by element kind and form, and the one
// instantiation of the monadic frame for it that its worker half links to.
#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct NegativeRule : CharacterNumericRule<NEGATIVE, vec_negative> {
    // only characters that are bit patterns
    static constexpr uint32_t traits = JUDGES | UNMARKED;
    static constexpr uint32_t judged = HASASCII;
    static uint32_t judge(const element& s) { return s.form == FORM_BINARY ? 0 : 164; }
    static constexpr bool unmarked(uint32_t kind) { return kind == INTEGER || kind == REAL; }

    // Values are stored cartesian whatever their form, so a polar value is
    // negated by its stored parts and keeps its form; its weight still
    // counts the conversions, which go to slot 0 from any thread.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == ASCII) {
            r = s;
            r.value.ascii = static_cast<unsigned char>(-s.value.ascii);
        } else if constexpr (K == INTEGER || K == REAL) {
            r.kind = K;
            r.form = s.form == FORM_BINARY ? FORM_BINARY : FORM_NUMBER;
            if constexpr (K == INTEGER) {
                r.value.integer = static_cast<int64_t>(0 - static_cast<uint64_t>(s.value.integer));
            } else {
                r.value.real = -s.value.real;
                mc.flops += 1;
            }
        } else {
            r.kind = K;
            r.form = s.form == FORM_POLAR || s.form == FORM_CARTESIAN ? s.form : uint16_t{FORM_NUMBER};
            if constexpr (K == COMPLEX) {
                r.value.complex_[0] = -s.value.complex_[0];
                r.value.complex_[1] = -s.value.complex_[1];
                if (s.form == FORM_POLAR) addflops0(10);
                mc.flops += 2;
            } else if constexpr (K == QUATERNION) {
                for (int p = 0; p < 4; p++) r.quaternion[p] = -s.quaternion[p];
                mc.flops += 4;
            } else {
                for (int p = 0; p < 8; p++) mc.octonion[p] = -s.value.octonion[p];
                mc.flops += 8;
            }
        }
        return kindbit(K);
    }
};

MONADIC_FRAME_INSTANCES(NegativeRule);

void negative(space* top, space* instruction, space* quads, int copy) {
    monadic_main<NegativeRule>(top, instruction, quads, copy);
}
