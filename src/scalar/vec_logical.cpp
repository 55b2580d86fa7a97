// The worker half of LOGICAL: the frame's slice of truth values over a
// worker's part of a handed-off job. The frame is instantiated with the rule
// in logical.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct LogicalRule;
extern template void monadic_worker<LogicalRule>(space*, space*, space*, unsigned);

void vec_logical(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<LogicalRule>(operand, instruction, quads, slot);
}
