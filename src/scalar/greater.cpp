// GREATER: the main side, and the one instantiation of the frame for it that
// its worker half links to.
#include "comparison.h"

DYADIC_FRAME_INSTANCES(GreaterRule);

void greater(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<GreaterRule>(top, instruction, quads, copy);
}

void greater(foldrun& run) { dyadic_fold<GreaterRule>(run); }
