// ISLOGICAL: the monadic frame instantiated with its type test (istests.h).
#include "istests.h"

MONADIC_FRAME_INSTANCES(IsTruthRule<true>);

void islogical(space* top, space* instruction, space* quads, int copy) {
    monadic_main<IsTruthRule<true>>(top, instruction, quads, copy);
}
