// STRONGAND: the one instantiation of the frame for it, which its worker half
// links to.
#include "strong.h"

DYADIC_FRAME_INSTANCES(StrongAndRule);

void strongand(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<StrongAndRule>(top, instruction, quads, copy);
}

void strongand(foldrun& run) { dyadic_fold<StrongAndRule>(run); }
