// MINIMUM: the one instantiation of the frame for it, which its worker half
// links to.
#include "extremum.h"

DYADIC_FRAME_INSTANCES(MinimumRule);

void minimum(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<MinimumRule>(top, instruction, quads, copy);
}

void minimum(foldrun& run) { dyadic_fold<MinimumRule>(run); }
