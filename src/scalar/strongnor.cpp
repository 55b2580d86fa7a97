// STRONGNOR: the one instantiation of the frame for it, which its worker half
// links to.
#include "strong.h"

DYADIC_FRAME_INSTANCES(StrongNorRule);

void strongnor(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<StrongNorRule>(top, instruction, quads, copy);
}

void strongnor(foldrun& run) { dyadic_fold<StrongNorRule>(run); }
