// The worker half of ADD: the frame's slice of addition over a worker's part
// of a handed-off job.
#include "add.h"

DYADIC_FRAME_EXTERNS(AddRule);

void vec_add(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<AddRule>(operand, instruction, quads, slot);
}
