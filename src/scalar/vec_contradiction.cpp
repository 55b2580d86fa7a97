// The worker half of CONTRADICTION: the frame's slice of the contradiction measure over a
// worker's part of a handed-off job. The frame is instantiated with the rule
// in contradiction.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct ContradictionRule;
extern template void monadic_worker<ContradictionRule>(space*, space*, space*, unsigned);

void vec_contradiction(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<ContradictionRule>(operand, instruction, quads, slot);
}
