// The worker half of CIRCULAR: the frame's slice of the circular functions
// over a worker's part of a handed-off job.
#include "circular.h"

DYADIC_FRAME_EXTERNS(CircularRule);

void vec_circular(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<CircularRule>(operand, instruction, quads, slot);
}
