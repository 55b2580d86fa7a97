// The worker half of ISBINARY: the frame's slice of its test over a worker's part
// of a handed-off job. The frame is instantiated with the rule in isbinary.cpp.
#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

template <uint16_t Opcode> struct IsFormRule;
extern template void monadic_worker<IsFormRule<ISBINARY>>(space*, space*, space*, unsigned);

void vec_isbinary(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<IsFormRule<ISBINARY>>(operand, instruction, quads, slot);
}
