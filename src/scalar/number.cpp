// NUMBER: every number marked FORM_NUMBER and bit-pattern characters made
// the integers of their bytes, and the one instantiation of the monadic
// frame for it that its worker half links to.
#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct NumberRule : CharacterNumericRule<NUMBER, vec_number> {
    // only characters that are bit patterns
    static constexpr uint32_t traits = JUDGES;
    static constexpr uint32_t judged = HASASCII;
    static uint32_t judge(const element& s) { return s.form == FORM_BINARY ? 0 : 811; }

    // Values are stored cartesian whatever their form, so relabelling keeps
    // every number; the attributes all go.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        r.form = FORM_NUMBER;
        r.attributes = 0;
        if constexpr (K == ASCII) {
            r.kind = INTEGER;
            r.value.integer = s.value.ascii;
            return HASINTEGER;
        } else if constexpr (K == INTEGER) {
            r.kind = INTEGER;
            r.value.integer = s.value.integer;
        } else {
            double q[parts<K>];
            readparts<K>(s, q);
            r.kind = K;
            writeparts<K>(r, q, mc.octonion);
        }
        return kindbit(K);
    }
};

MONADIC_FRAME_INSTANCES(NumberRule);

void number(space* top, space* instruction, space* quads, int copy) {
    monadic_main<NumberRule>(top, instruction, quads, copy);
}
