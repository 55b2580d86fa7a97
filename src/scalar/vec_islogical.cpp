// The worker half of ISLOGICAL: the frame's slice of its test over a worker's part
// of a handed-off job. The frame is instantiated with the rule in islogical.cpp.
#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

template <bool Logical> struct IsTruthRule;
extern template void monadic_worker<IsTruthRule<true>>(space*, space*, space*, unsigned);

void vec_islogical(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<IsTruthRule<true>>(operand, instruction, quads, slot);
}
