// The worker half of PROBABLY: the frame's slice of PROBABLY over a worker's part
// of a handed-off job, drawing from the slot's own generator state. The
// frame is instantiated with the rule in probably.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct ProbablyRule;
extern template void monadic_worker<ProbablyRule>(space*, space*, space*, unsigned, int64_t*);

void vec_probably(space* operand, space* instruction, space* quads, unsigned slot, int64_t* prng) {
    monadic_worker<ProbablyRule>(operand, instruction, quads, slot, prng);
}
