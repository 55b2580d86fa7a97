// ADD: the main side, and the one instantiation of the frame for addition
// that the worker half links to.
#include "add.h"

DYADIC_FRAME_INSTANCES(AddRule);

void add(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<AddRule>(top, instruction, quads, copy);
}

void add(foldrun& run) { dyadic_fold<AddRule>(run); }
