// The worker half of LESS: the frame's slice over a worker's part of a
// handed-off job.
#include "comparison.h"

DYADIC_FRAME_EXTERNS(LessRule);

void vec_less(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<LessRule>(operand, instruction, quads, slot);
}
