// The worker half of PITIMES: the frame's slice of its rule over a worker's part
// of a handed-off job. The frame is instantiated with the rule in pitimes.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct PitimesRule;
extern template void monadic_worker<PitimesRule>(space*, space*, space*, unsigned);

void vec_pitimes(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<PitimesRule>(operand, instruction, quads, slot);
}
