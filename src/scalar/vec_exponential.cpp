// The worker half of EXPONENTIAL: the frame's slice of its rule over a worker's part
// of a handed-off job. The frame is instantiated with the rule in exponential.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct ExponentialRule;
extern template void monadic_worker<ExponentialRule>(space*, space*, space*, unsigned);

void vec_exponential(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<ExponentialRule>(operand, instruction, quads, slot);
}
