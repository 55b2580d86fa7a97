// LESS: the main side, and the one instantiation of the frame for it that
// its worker half links to.
#include "comparison.h"

DYADIC_FRAME_INSTANCES(LessRule);

void less(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<LessRule>(top, instruction, quads, copy);
}

void less(foldrun& run) { dyadic_fold<LessRule>(run); }
