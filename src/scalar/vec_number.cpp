// The worker half of NUMBER: the frame's slice of its rule over a worker's part
// of a handed-off job. The frame is instantiated with the rule in number.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct NumberRule;
extern template void monadic_worker<NumberRule>(space*, space*, space*, unsigned);

void vec_number(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<NumberRule>(operand, instruction, quads, slot);
}
