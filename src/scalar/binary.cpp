// BINARY: characters, integers and reals marked as bit patterns, and the one
// instantiation of the monadic frame for it that its worker half links to.
#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct BinaryRule {
    static constexpr uint16_t opcode = BINARY;
    static constexpr monadic_worker_half worker = vec_binary;
    static constexpr bool accepts(uint32_t kind) { return kind == ASCII || kind == INTEGER || kind == REAL; }
    static constexpr bool infallible(uint32_t) { return true; }
    static constexpr uint32_t traits = IMPOSSIBLE;
    static constexpr bool impossible(uint32_t kind) { return kind >= COMPLEX && kind <= OCTONION; }

    // Only the form changes; value, attributes and name stay.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context&) {
        r = s;
        r.form = FORM_BINARY;
        return kindbit(K);
    }
};

MONADIC_FRAME_INSTANCES(BinaryRule);

void binary(space* top, space* instruction, space* quads, int copy) {
    monadic_main<BinaryRule>(top, instruction, quads, copy);
}
