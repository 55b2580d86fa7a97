// MAXIMUM: the one instantiation of the frame for it, which its worker half
// links to.
#include "extremum.h"

DYADIC_FRAME_INSTANCES(MaximumRule);

void maximum(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<MaximumRule>(top, instruction, quads, copy);
}

void maximum(foldrun& run) { dyadic_fold<MaximumRule>(run); }
