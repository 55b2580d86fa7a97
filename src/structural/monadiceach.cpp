// EACH: a monadic user function runs on every element of a value, and what
// each run leaves becomes the result's element in that place. The result
// is built in a block of its own, so that an error that ends the sentence
// midway leaves the argument as it was.
#include <cstdint>

#include "runs.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/machinelink.h"
#include "tavrin/refderef.h"
#include "tavrin/structural.h"

namespace {

// Refuses, before anything changes, an argument that no run can be given
// every element of: a run is given any element that a copy carries.
void checkargument(const space& argument, uint32_t n, space* top, space* cell) {
    if (argument.rank >= 0 && copyablekinds(argument.data_pointer, n)) return;
    refuse(994, &top, cell);
}

}  // namespace

space* monadiceach(const space& function, activation& caller, uint32_t level, space* top,
                   space* cell) {
    const space argument = *top;
    uint32_t n = elementcount(argument);
    checkargument(argument, n, top, cell);
    functionruns runs{function, caller, cell, themachine.enterruns(caller, function, level + 2)};
    gathering gathered;
    element* block = nullptr;
    uint32_t filled = 0;
    space* slot = top;
    // the argument lives in its copy until the result takes its place
    *top = space{};
    sp = top - 1;
    try {
        block = newelements(n);
        runelements(runs, argument.data_pointer, n, block, filled, slot, gathered);
    } catch (const unwinding&) {
        dropfrom(top);
        if (block) droppartial(block, filled);
        *top = argument;
        sp = top;
        themachine.leaveruns(caller, runs.run);
        throw;
    }
    themachine.leaveruns(caller, runs.run);
    space result = argument;
    result.data_pointer = block;
    finishresult(result, argument, gathered, n);
    space old = argument;  // its elements go with its block; its shape is the result's
    old.shape_pointer = nullptr;
    dereferencepoint(&old);
    *slot = result;
    sp = slot;
    operations += n;
    return slot;
}
