// What the benchmarks share: the instruction cell that a scalar function or
// an operator is called with.
#pragma once

#include "tavrin/space.h"

inline space operator_cell(uint16_t opcode) {
    space cell{};
    cell.rank = RANK_OPERATOR;
    cell.flags = ISOPERATOR;
    cell.opcode = opcode;
    return cell;
}
