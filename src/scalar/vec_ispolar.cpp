// The worker half of ISPOLAR: the frame's slice of its test over a worker's part
// of a handed-off job. The frame is instantiated with the rule in ispolar.cpp.
#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

template <uint16_t Opcode> struct IsFormRule;
extern template void monadic_worker<IsFormRule<ISPOLAR>>(space*, space*, space*, unsigned);

void vec_ispolar(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<IsFormRule<ISPOLAR>>(operand, instruction, quads, slot);
}
