// AND: the smaller of two truth degrees; the one instantiation of the
// frame for it, which its worker half links to.
#include "connectives.h"

DYADIC_FRAME_INSTANCES(AndRule);

void and_(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<AndRule>(top, instruction, quads, copy);
}

void and_(foldrun& run) { dyadic_fold<AndRule>(run); }
