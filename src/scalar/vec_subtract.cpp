// The worker half of SUBTRACT: the frame's slice of subtraction over a
// worker's part of a handed-off job.
#include "subtract.h"

DYADIC_FRAME_EXTERNS(SubtractRule);

void vec_subtract(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<SubtractRule>(operand, instruction, quads, slot);
}
