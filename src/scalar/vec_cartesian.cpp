// The worker half of CARTESIAN: the frame's slice of its rule over a worker's part
// of a handed-off job. The frame is instantiated with the rule in cartesian.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct CartesianRule;
extern template void monadic_worker<CartesianRule>(space*, space*, space*, unsigned);

void vec_cartesian(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<CartesianRule>(operand, instruction, quads, slot);
}
