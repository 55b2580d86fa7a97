// SUBTRACT: the main side, and the one instantiation of the frame for
// subtraction that the worker half links to.
#include "subtract.h"

DYADIC_FRAME_INSTANCES(SubtractRule);

void subtract(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<SubtractRule>(top, instruction, quads, copy);
}

void subtract(foldrun& run) { dyadic_fold<SubtractRule>(run); }
