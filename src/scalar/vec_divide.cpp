// The worker half of DIVIDE: the frame's slice of division over a
// worker's part of a handed-off job.
#include "divide.h"

DYADIC_FRAME_EXTERNS(DivideRule);

void vec_divide(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<DivideRule>(operand, instruction, quads, slot);
}
