// NOTIDENTICAL: the one instantiation of the frame for it, which its worker half
// links to.
#include "equality.h"

DYADIC_FRAME_INSTANCES(NotIdenticalRule);

void notidentical(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<NotIdenticalRule>(top, instruction, quads, copy);
}

void notidentical(foldrun& run) { dyadic_fold<NotIdenticalRule>(run); }
