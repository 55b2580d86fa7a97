// The worker half of CEILING: the frame's slice of rounding up over a
// worker's part of a handed-off job. The frame is instantiated with the rule
// in ceiling.cpp.
#include "rounding.h"
#include "tavrin/scalar.h"

extern template void monadic_worker<RoundingRule<true>>(space*, space*, space*, unsigned);

void vec_ceiling(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<RoundingRule<true>>(operand, instruction, quads, slot);
}
