// NOTLESS: the main side, and the one instantiation of the frame for it that
// its worker half links to.
#include "comparison.h"

DYADIC_FRAME_INSTANCES(NotLessRule);

void notless(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<NotLessRule>(top, instruction, quads, copy);
}

void notless(foldrun& run) { dyadic_fold<NotLessRule>(run); }
