// The worker half of ADD: the frame's slice of addition over a worker's part
// of a handed-off job.
#include "scalar/add.h"

extern template void dyadic_main<AddRule>(space**, space*, space*, int);
extern template void dyadic_slice<AddRule>(const coprocessor_record&, uint32_t, uint32_t, space*,
                                           space**, slice_progress&);

void vec_add(space** operand, space* instruction, space* quads, unsigned slot) {
    dyadic_worker<AddRule>(operand, instruction, quads, slot);
}
