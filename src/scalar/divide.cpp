// DIVIDE: the main side, and the one instantiation of the frame for
// division that the worker half links to.
#include "divide.h"

DYADIC_FRAME_INSTANCES(DivideRule);

void divide(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<DivideRule>(top, instruction, quads, copy);
}

void divide(foldrun& run) { dyadic_fold<DivideRule>(run); }
