// The worker half of SIGNUM: the frame's slice of the sign over a worker's
// part of a handed-off job. The frame is instantiated with the rule in
// signum.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct SignumRule;
extern template void monadic_worker<SignumRule>(space*, space*, space*, unsigned);

void vec_signum(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<SignumRule>(operand, instruction, quads, slot);
}
