// The worker half of NEGATIVE: the frame's slice of negation over a worker's
// part of a handed-off job. The frame is instantiated with the rule in
// negative.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct NegativeRule;
extern template void monadic_worker<NegativeRule>(space*, space*, space*, unsigned);

void vec_negative(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<NegativeRule>(operand, instruction, quads, slot);
}
