// What EACH and MASK ask of the machine, which lies above them: the runs
// of a function. The interpreter fills it in at start-up.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

struct scope;
struct activation;
struct functionrun;  // the machine's own record of the runs of a function

struct machinelink {
    // as enterruns, leaveruns and runonce (machine.h)
    functionrun* (*enterruns)(const activation& caller, const space& function, uint32_t level);
    void (*leaveruns)(const activation& caller, functionrun* runs);
    space* (*runonce)(activation& caller, const space& function, functionrun* runs, space* cell);
};
extern machinelink themachine;
