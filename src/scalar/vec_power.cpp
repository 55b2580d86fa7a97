// The worker half of POWER: the frame's slice over a worker's part of a
// handed-off job.
#include "power.h"

DYADIC_FRAME_EXTERNS(PowerRule);

void vec_power(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<PowerRule>(operand, instruction, quads, slot);
}
