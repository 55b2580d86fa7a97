// OR: the larger of two truth degrees, or the bits of two patterns; the
// one instantiation of the frame for it, which its worker half links to.
#include "connectives.h"

DYADIC_FRAME_INSTANCES(OrRule);

void or_(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<OrRule>(top, instruction, quads, copy);
}

void or_(foldrun& run) { dyadic_fold<OrRule>(run); }
