// NOTEQUIVALENT: the one instantiation of the frame for it, which its worker half
// links to.
#include "equality.h"

DYADIC_FRAME_INSTANCES(NotEquivalentRule);

void notequivalent(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<NotEquivalentRule>(top, instruction, quads, copy);
}

void notequivalent(foldrun& run) { dyadic_fold<NotEquivalentRule>(run); }
