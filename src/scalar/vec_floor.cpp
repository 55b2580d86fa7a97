// The worker half of FLOOR: the frame's slice of rounding down over a
// worker's part of a handed-off job. The frame is instantiated with the rule
// in floor.cpp.
#include "rounding.h"
#include "tavrin/scalar.h"

extern template void monadic_worker<RoundingRule<false>>(space*, space*, space*, unsigned);

void vec_flooring(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<RoundingRule<false>>(operand, instruction, quads, slot);
}
