// FLOOR: every number rounded down, and the one instantiation of the monadic
// frame for it that its worker half links to.
#include "rounding.h"

MONADIC_FRAME_INSTANCES(RoundingRule<false>);

void flooring(space* top, space* instruction, space* quads, int copy) {
    monadic_main<RoundingRule<false>>(top, instruction, quads, copy);
}
