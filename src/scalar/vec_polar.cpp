// The worker half of POLAR: the frame's slice of its rule over a worker's part
// of a handed-off job. The frame is instantiated with the rule in polar.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct PolarRule;
extern template void monadic_worker<PolarRule>(space*, space*, space*, unsigned);

void vec_polar(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<PolarRule>(operand, instruction, quads, slot);
}
