// What EACH, MASK and the reductions ask of the machine, which lies above
// them: the runs of a function and the dyadic scalar function of an opcode.
// The interpreter fills it in at start-up.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

struct scope;
struct activation;

struct machinelink {
    // a dyadic scalar function's main side, as dyadic_function (scalar.h)
    using dyadic = void (*)(space** top, space* instruction, space* quads, int copy);
    // as enterruns, leaveruns and runonce (machine.h)
    scope* (*enterruns)(const activation& caller, const space& function);
    void (*leaveruns)(const activation& caller, scope* entered);
    space* (*runonce)(const activation& caller, const space& function, scope* entered,
                      uint32_t level, space* cell);
    dyadic (*dyadicfunction)(uint16_t opcode);  // as dyadicfunction (scalar.h)
};
extern machinelink themachine;
