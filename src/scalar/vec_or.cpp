// The worker half of OR: the frame's slice over a worker's part of a
// handed-off job.
#include "connectives.h"

DYADIC_FRAME_EXTERNS(OrRule);

void vec_or(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<OrRule>(operand, instruction, quads, slot);
}
