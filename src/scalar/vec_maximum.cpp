// The worker half of MAXIMUM: the frame's slice over a worker's part of a
// handed-off job.
#include "extremum.h"

DYADIC_FRAME_EXTERNS(MaximumRule);

void vec_maximum(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<MaximumRule>(operand, instruction, quads, slot);
}
