// MULTIPLY: the main side, and the one instantiation of the frame for
// multiplication that the worker half links to.
#include "multiply.h"

DYADIC_FRAME_INSTANCES(MultiplyRule);

void multiply(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<MultiplyRule>(top, instruction, quads, copy);
}

void multiply(foldrun& run) { dyadic_fold<MultiplyRule>(run); }
