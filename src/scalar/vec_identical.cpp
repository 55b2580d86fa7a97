// The worker half of IDENTICAL: the frame's slice over a worker's part of a
// handed-off job.
#include "equality.h"

DYADIC_FRAME_EXTERNS(IdenticalRule);

void vec_identical(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<IdenticalRule>(operand, instruction, quads, slot);
}
