// NOR: one minus the larger of two truth degrees; the one instantiation of
// the frame for it, which its worker half links to.
#include "connectives.h"

DYADIC_FRAME_INSTANCES(NorRule);

void nor(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<NorRule>(top, instruction, quads, copy);
}

void nor(foldrun& run) { dyadic_fold<NorRule>(run); }
