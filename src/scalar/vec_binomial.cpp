// The worker half of BINOMIAL: the frame's slice over a worker's part of a
// handed-off job.
#include "binomial.h"

DYADIC_FRAME_EXTERNS(BinomialRule);

void vec_binomial(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<BinomialRule>(operand, instruction, quads, slot);
}
