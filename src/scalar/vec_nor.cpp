// The worker half of NOR: the frame's slice over a worker's part of a
// handed-off job.
#include "connectives.h"

DYADIC_FRAME_EXTERNS(NorRule);

void vec_nor(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<NorRule>(operand, instruction, quads, slot);
}
