// ISBINARY: the monadic frame instantiated with its type test (istests.h).
#include "istests.h"

MONADIC_FRAME_INSTANCES(IsFormRule<ISBINARY>);

void isbinary(space* top, space* instruction, space* quads, int copy) {
    monadic_main<IsFormRule<ISBINARY>>(top, instruction, quads, copy);
}
