// NOTGREATER: the main side, and the one instantiation of the frame for it that
// its worker half links to.
#include "comparison.h"

DYADIC_FRAME_INSTANCES(NotGreaterRule);

void notgreater(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<NotGreaterRule>(top, instruction, quads, copy);
}

void notgreater(foldrun& run) { dyadic_fold<NotGreaterRule>(run); }
