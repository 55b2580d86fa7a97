// The worker half of TRUNCATE: the frame's slice of truncation over a
// worker's part of a handed-off job. The frame is instantiated with the rule
// in truncate.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct TruncateRule;
extern template void monadic_worker<TruncateRule>(space*, space*, space*, unsigned);

void vec_Truncate(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<TruncateRule>(operand, instruction, quads, slot);
}
