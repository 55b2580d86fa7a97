// What the benchmarks share: the instruction cell that a scalar function or
// an operator is called with, and the vectors they work on.
#pragma once

#include "tavrin/coprocessor.h"
#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"
#include "tavrin/space.h"
#include "tavrin/structural.h"

inline space operator_cell(uint16_t opcode) {
    space cell{};
    cell.rank = RANK_OPERATOR;
    cell.flags = ISOPERATOR;
    cell.opcode = opcode;
    return cell;
}

// 1 .. n by INTERVAL; the reals are those plus one half.
inline space filled(uint32_t n, bool reals) {
    space intervalcell = operator_cell(INTERVAL), addcell = operator_cell(ADD);
    sp = stack;
    *++sp = makeinteger(n);
    interval(&sp, &intervalcell, quads);
    if (reals) {
        *++sp = makereal(0.5);
        add(&sp, &addcell, quads, 0);
    }
    wait_for_coprocessors();
    space v = *sp;
    sp = stack;
    return v;
}
