// The worker half of AND: the frame's slice over a worker's part of a
// handed-off job.
#include "connectives.h"

DYADIC_FRAME_EXTERNS(AndRule);

void vec_and(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<AndRule>(operand, instruction, quads, slot);
}
