// CARTESIAN: hypercomplex values shown as components, and the one
// instantiation of the monadic frame for it that its worker half links to.
#include "relabel.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct CartesianRule : RelabelRule<CARTESIAN, vec_cartesian, FORM_CARTESIAN | FORM_NUMBER, FORM_CARTESIAN> {};

MONADIC_FRAME_INSTANCES(CartesianRule);

void cartesian(space* top, space* instruction, space* quads, int copy) {
    monadic_main<CartesianRule>(top, instruction, quads, copy);
}
