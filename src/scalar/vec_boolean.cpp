// The worker half of BOOLEAN: the frame's slice of BOOLEAN over a worker's part
// of a handed-off job, drawing from the slot's own generator state. The
// frame is instantiated with the rule in boolean.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct BooleanRule;
extern template void monadic_worker<BooleanRule>(space*, space*, space*, unsigned, int64_t*);

void vec_boolean(space* operand, space* instruction, space* quads, unsigned slot, int64_t* prng) {
    monadic_worker<BooleanRule>(operand, instruction, quads, slot, prng);
}
