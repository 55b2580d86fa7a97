// The worker half of ISBOOLEAN: the frame's slice of its test over a worker's part
// of a handed-off job. The frame is instantiated with the rule in isboolean.cpp.
#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

template <bool Logical> struct IsTruthRule;
extern template void monadic_worker<IsTruthRule<false>>(space*, space*, space*, unsigned);

void vec_isboolean(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<IsTruthRule<false>>(operand, instruction, quads, slot);
}
