// The worker half of GREATER: the frame's slice over a worker's part of a
// handed-off job.
#include "comparison.h"

DYADIC_FRAME_EXTERNS(GreaterRule);

void vec_greater(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<GreaterRule>(operand, instruction, quads, slot);
}
