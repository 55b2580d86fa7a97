// The worker half of DIRECTION: the frame's slice of direction over a
// worker's part of a handed-off job. The frame is instantiated with the rule
// in direction.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct DirectionRule;
extern template void monadic_worker<DirectionRule>(space*, space*, space*, unsigned);

void vec_direction(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<DirectionRule>(operand, instruction, quads, slot);
}
