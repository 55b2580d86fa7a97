// EQUIVALENT: the one instantiation of the frame for it, which its worker half
// links to.
#include "equality.h"

DYADIC_FRAME_INSTANCES(EquivalentRule);

void equivalent(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<EquivalentRule>(top, instruction, quads, copy);
}

void equivalent(foldrun& run) { dyadic_fold<EquivalentRule>(run); }
