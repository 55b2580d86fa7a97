// ISBOOLEAN: the monadic frame instantiated with its type test (istests.h).
#include "istests.h"

MONADIC_FRAME_INSTANCES(IsTruthRule<false>);

void isboolean(space* top, space* instruction, space* quads, int copy) {
    monadic_main<IsTruthRule<false>>(top, instruction, quads, copy);
}
