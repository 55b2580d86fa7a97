// STRONGOR: the one instantiation of the frame for it, which its worker half
// links to.
#include "strong.h"

DYADIC_FRAME_INSTANCES(StrongOrRule);

void strongor(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<StrongOrRule>(top, instruction, quads, copy);
}

void strongor(foldrun& run) { dyadic_fold<StrongOrRule>(run); }
