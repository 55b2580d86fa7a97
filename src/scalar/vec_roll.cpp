// The worker half of ROLL: the frame's slice of its rule over a worker's part
// of a handed-off job, drawing from the slot's own generator state. The
// frame is instantiated with the rule in roll.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct RollRule;
extern template void monadic_worker<RollRule>(space*, space*, space*, unsigned, int64_t*);

void vec_roll(space* operand, space* instruction, space* quads, unsigned slot, int64_t* prng) {
    monadic_worker<RollRule>(operand, instruction, quads, slot, prng);
}
