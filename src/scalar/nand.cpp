// NAND: one minus the smaller of two truth degrees; the one instantiation
// of the frame for it, which its worker half links to.
#include "connectives.h"

DYADIC_FRAME_INSTANCES(NandRule);

void nand(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<NandRule>(top, instruction, quads, copy);
}

void nand(foldrun& run) { dyadic_fold<NandRule>(run); }
