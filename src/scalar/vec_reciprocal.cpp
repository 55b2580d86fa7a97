// The worker half of RECIPROCAL: the frame's slice of the reciprocal over a
// worker's part of a handed-off job. The frame is instantiated with the rule
// in reciprocal.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct ReciprocalRule;
extern template void monadic_worker<ReciprocalRule>(space*, space*, space*, unsigned);

void vec_reciprocal(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<ReciprocalRule>(operand, instruction, quads, slot);
}
