// The worker half of EQUIVALENT: the frame's slice over a worker's part of a
// handed-off job.
#include "equality.h"

DYADIC_FRAME_EXTERNS(EquivalentRule);

void vec_equivalent(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<EquivalentRule>(operand, instruction, quads, slot);
}
