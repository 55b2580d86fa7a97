// The worker half of NATURALLOG: the frame's slice of its rule over a worker's part
// of a handed-off job. The frame is instantiated with the rule in naturallog.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct NaturallogRule;
extern template void monadic_worker<NaturallogRule>(space*, space*, space*, unsigned);

void vec_naturallog(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<NaturallogRule>(operand, instruction, quads, slot);
}
