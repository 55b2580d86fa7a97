// ISPOLAR: the monadic frame instantiated with its type test (istests.h).
#include "istests.h"

MONADIC_FRAME_INSTANCES(IsFormRule<ISPOLAR>);

void ispolar(space* top, space* instruction, space* quads, int copy) {
    monadic_main<IsFormRule<ISPOLAR>>(top, instruction, quads, copy);
}
