// The worker half of RESIDUE: the frame's slice over a worker's part of a
// handed-off job.
#include "residue.h"

DYADIC_FRAME_EXTERNS(ResidueRule);

void vec_residue(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<ResidueRule>(operand, instruction, quads, slot);
}
