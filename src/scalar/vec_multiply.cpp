// The worker half of MULTIPLY: the frame's slice of multiplication over a
// worker's part of a handed-off job.
#include "multiply.h"

DYADIC_FRAME_EXTERNS(MultiplyRule);

void vec_multiply(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<MultiplyRule>(operand, instruction, quads, slot);
}
