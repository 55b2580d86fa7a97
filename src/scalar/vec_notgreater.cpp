// The worker half of NOTGREATER: the frame's slice over a worker's part of a
// handed-off job.
#include "comparison.h"

DYADIC_FRAME_EXTERNS(NotGreaterRule);

void vec_notgreater(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<NotGreaterRule>(operand, instruction, quads, slot);
}
