// The worker half of RANDOM: the frame's slice of its rule over a worker's part
// of a handed-off job, drawing from the slot's own generator state. The
// frame is instantiated with the rule in random.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct RandomRule;
extern template void monadic_worker<RandomRule>(space*, space*, space*, unsigned, int64_t*);

void vec_Random(space* operand, space* instruction, space* quads, unsigned slot, int64_t* prng) {
    monadic_worker<RandomRule>(operand, instruction, quads, slot, prng);
}
