// The worker half of STRONGAND: the frame's slice over a worker's part of a
// handed-off job.
#include "strong.h"

DYADIC_FRAME_EXTERNS(StrongAndRule);

void vec_strongand(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<StrongAndRule>(operand, instruction, quads, slot);
}
