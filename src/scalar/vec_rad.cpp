// The worker half of RAD: the frame's slice of its rule over a worker's part
// of a handed-off job. The frame is instantiated with the rule in rad.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct RadRule;
extern template void monadic_worker<RadRule>(space*, space*, space*, unsigned);

void vec_rad(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<RadRule>(operand, instruction, quads, slot);
}
