// The worker half of NOTEQUIVALENT: the frame's slice over a worker's part of a
// handed-off job.
#include "equality.h"

DYADIC_FRAME_EXTERNS(NotEquivalentRule);

void vec_notequivalent(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<NotEquivalentRule>(operand, instruction, quads, slot);
}
