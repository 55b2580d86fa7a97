// The worker half of MINIMUM: the frame's slice over a worker's part of a
// handed-off job.
#include "extremum.h"

DYADIC_FRAME_EXTERNS(MinimumRule);

void vec_minimum(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<MinimumRule>(operand, instruction, quads, slot);
}
