// The worker half of NOTIDENTICAL: the frame's slice over a worker's part of a
// handed-off job.
#include "equality.h"

DYADIC_FRAME_EXTERNS(NotIdenticalRule);

void vec_notidentical(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<NotIdenticalRule>(operand, instruction, quads, slot);
}
