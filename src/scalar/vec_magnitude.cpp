// The worker half of MAGNITUDE: the frame's slice of the magnitude over a
// worker's part of a handed-off job. The frame is instantiated with the rule
// in magnitude.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct MagnitudeRule;
extern template void monadic_worker<MagnitudeRule>(space*, space*, space*, unsigned);

void vec_magnitude(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<MagnitudeRule>(operand, instruction, quads, slot);
}
