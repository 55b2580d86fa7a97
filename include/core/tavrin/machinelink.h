// What EACH and MASK ask of the machine, which lies above them: the runs
// of a function. The interpreter fills it in at start-up.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

struct scope;
struct activation;

struct machinelink {
    // as enterruns, leaveruns, runsof and runonce (machine.h)
    scope* (*enterruns)(const activation& caller, const space& function);
    void (*leaveruns)(const activation& caller, scope* entered);
    activation (*runsof)(const activation& caller, const space& function, scope* entered,
                         uint32_t level);
    space* (*runonce)(const activation& caller, const space& function, activation& run, space* cell);
};
extern machinelink themachine;
