// CEILING: every number rounded up, and the one instantiation of the monadic
// frame for it that its worker half links to.
#include "rounding.h"

MONADIC_FRAME_INSTANCES(RoundingRule<true>);

void ceiling(space* top, space* instruction, space* quads, int copy) {
    monadic_main<RoundingRule<true>>(top, instruction, quads, copy);
}
