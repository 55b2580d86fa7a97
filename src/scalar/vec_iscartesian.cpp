// The worker half of ISCARTESIAN: the frame's slice of its test over a worker's part
// of a handed-off job. The frame is instantiated with the rule in iscartesian.cpp.
#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

template <uint16_t Opcode> struct IsFormRule;
extern template void monadic_worker<IsFormRule<ISCARTESIAN>>(space*, space*, space*, unsigned);

void vec_iscartesian(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<IsFormRule<ISCARTESIAN>>(operand, instruction, quads, slot);
}
