// IDENTICAL: the one instantiation of the frame for it, which its worker half
// links to.
#include "equality.h"

DYADIC_FRAME_INSTANCES(IdenticalRule);

void identical(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<IdenticalRule>(top, instruction, quads, copy);
}

void identical(foldrun& run) { dyadic_fold<IdenticalRule>(run); }
