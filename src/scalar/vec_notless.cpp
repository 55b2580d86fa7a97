// The worker half of NOTLESS: the frame's slice over a worker's part of a
// handed-off job.
#include "comparison.h"

DYADIC_FRAME_EXTERNS(NotLessRule);

void vec_notless(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<NotLessRule>(operand, instruction, quads, slot);
}
