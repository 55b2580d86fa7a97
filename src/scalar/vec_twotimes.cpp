// The worker half of TWOTIMES: the frame's slice of its rule over a worker's
// part of a handed-off job. The frame is instantiated with the rule in
// twotimes.cpp.
#include "scalar/monadic_frame.h"
#include "tavrin/scalar.h"

struct TwotimesRule;
extern template void monadic_worker<TwotimesRule>(space*, space*, space*, unsigned);

void vec_twotimes(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<TwotimesRule>(operand, instruction, quads, slot);
}
