// The worker half of LOGARITHM: the frame's slice over a worker's part of a
// handed-off job.
#include "logarithm.h"

DYADIC_FRAME_EXTERNS(LogarithmRule);

void vec_logarithm(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<LogarithmRule>(operand, instruction, quads, slot);
}
