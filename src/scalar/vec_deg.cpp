// The worker half of DEG: the frame's slice of its rule over a worker's part
// of a handed-off job. The frame is instantiated with the rule in deg.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct DegRule;
extern template void monadic_worker<DegRule>(space*, space*, space*, unsigned);

void vec_deg(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<DegRule>(operand, instruction, quads, slot);
}
