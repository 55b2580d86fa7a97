// The worker half of NAND: the frame's slice over a worker's part of a
// handed-off job.
#include "connectives.h"

DYADIC_FRAME_EXTERNS(NandRule);

void vec_nand(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<NandRule>(operand, instruction, quads, slot);
}
