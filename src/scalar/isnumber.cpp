// ISNUMBER: the monadic frame instantiated with its type test (istests.h).
#include "istests.h"

MONADIC_FRAME_INSTANCES(IsFormRule<ISNUMBER>);

void isnumber(space* top, space* instruction, space* quads, int copy) {
    monadic_main<IsFormRule<ISNUMBER>>(top, instruction, quads, copy);
}
