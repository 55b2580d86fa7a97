// The worker half of STRONGNAND: the frame's slice over a worker's part of a
// handed-off job.
#include "strong.h"

DYADIC_FRAME_EXTERNS(StrongNandRule);

void vec_strongnand(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<StrongNandRule>(operand, instruction, quads, slot);
}
