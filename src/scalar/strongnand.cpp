// STRONGNAND: the one instantiation of the frame for it, which its worker half
// links to.
#include "strong.h"

DYADIC_FRAME_INSTANCES(StrongNandRule);

void strongnand(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<StrongNandRule>(top, instruction, quads, copy);
}

void strongnand(foldrun& run) { dyadic_fold<StrongNandRule>(run); }
