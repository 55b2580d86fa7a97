// ADD: the main side, and the one instantiation of the frame for addition
// that the worker half links to.
#include "scalar/add.h"

template void dyadic_main<AddRule>(space**, space*, space*, int);
template void dyadic_slice<AddRule>(const coprocessor_record&, uint32_t, uint32_t, space*,
                                    space**, slice_progress&);

void add(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<AddRule>(top, instruction, quads, copy);
}
