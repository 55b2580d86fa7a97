// The worker half of STRONGOR: the frame's slice over a worker's part of a
// handed-off job.
#include "strong.h"

DYADIC_FRAME_EXTERNS(StrongOrRule);

void vec_strongor(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<StrongOrRule>(operand, instruction, quads, slot);
}
