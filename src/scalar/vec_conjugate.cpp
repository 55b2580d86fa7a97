// The worker half of CONJUGATE: the frame's slice of conjugation over a
// worker's part of a handed-off job. The frame is instantiated with the rule
// in conjugate.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct ConjugateRule;
extern template void monadic_worker<ConjugateRule>(space*, space*, space*, unsigned);

void vec_conjugate(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<ConjugateRule>(operand, instruction, quads, slot);
}
