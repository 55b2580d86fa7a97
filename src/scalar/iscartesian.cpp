// ISCARTESIAN: the monadic frame instantiated with its type test (istests.h).
#include "istests.h"

MONADIC_FRAME_INSTANCES(IsFormRule<ISCARTESIAN>);

void iscartesian(space* top, space* instruction, space* quads, int copy) {
    monadic_main<IsFormRule<ISCARTESIAN>>(top, instruction, quads, copy);
}
