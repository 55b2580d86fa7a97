// POLAR: hypercomplex values shown in polar form, and the one instantiation
// of the monadic frame for it that its worker half links to.
#include "relabel.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct PolarRule : RelabelRule<POLAR, vec_polar, FORM_POLAR | FORM_NUMBER, FORM_POLAR> {};

MONADIC_FRAME_INSTANCES(PolarRule);

void polar(space* top, space* instruction, space* quads, int copy) {
    monadic_main<PolarRule>(top, instruction, quads, copy);
}
