// The worker half of NOT: the frame's slice of negation of truth over a
// worker's part of a handed-off job. The frame is instantiated with the rule
// in not.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct NotRule;
extern template void monadic_worker<NotRule>(space*, space*, space*, unsigned);

void vec_not(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<NotRule>(operand, instruction, quads, slot);
}
