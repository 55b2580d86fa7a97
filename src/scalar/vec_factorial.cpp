// The worker half of FACTORIAL: the frame's slice of its rule over a worker's part
// of a handed-off job. The frame is instantiated with the rule in factorial.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct FactorialRule;
extern template void monadic_worker<FactorialRule>(space*, space*, space*, unsigned);

void vec_factorial(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<FactorialRule>(operand, instruction, quads, slot);
}
