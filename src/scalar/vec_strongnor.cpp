// The worker half of STRONGNOR: the frame's slice over a worker's part of a
// handed-off job.
#include "strong.h"

DYADIC_FRAME_EXTERNS(StrongNorRule);

void vec_strongnor(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<StrongNorRule>(operand, instruction, quads, slot);
}
