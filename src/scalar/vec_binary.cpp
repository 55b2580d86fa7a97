// The worker half of BINARY: the frame's slice of its rule over a worker's part
// of a handed-off job. The frame is instantiated with the rule in binary.cpp.
#include "monadic_frame.h"
#include "tavrin/scalar.h"

struct BinaryRule;
extern template void monadic_worker<BinaryRule>(space*, space*, space*, unsigned);

void vec_binary(space* operand, space* instruction, space* quads, unsigned slot) {
    monadic_worker<BinaryRule>(operand, instruction, quads, slot);
}
