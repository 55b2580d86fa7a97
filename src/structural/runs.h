// What EACH and MASK share: the values they hand their function, the runs
// of the function, each laid out as a direct call on the value in an
// element slot, and the gathering of what each run leaves into one element
// of the result.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

struct activation;
struct scope;

struct functionruns {
    const space& function;
    const activation& caller;
    space* cell;     // the EACH or MASK cell, for reports
    uint32_t level;  // of every run
    scope* entered;  // the function's local table, entered once for all runs
};

// What the results add to the result's flags and depth.
struct gathering {
    uint32_t flags;
    int16_t depth;
};

// The value a function is given for an element: a subarray's nested value,
// or a scalar holding a copy of the element; either holds its own
// references.
space valueof(const element& e);

// Runs the function on the value in `slot`, the top, and returns the
// element of the result that the run leaves. The slot then becomes where
// the next value goes: the top the run left, which is free again, or the
// same slot when the run left nothing. Values a run leaves below its top
// stay on the stack.
element runon(const functionruns& runs, space*& slot, gathering& g);

// The result's flags: the source's, less the kinds and COMPLEXED, joined
// with what the runs gave.
uint32_t resultflags(uint32_t source, const gathering& g, uint32_t elements);

// After an unwind: the values on the stack from `from` up go, and a result
// block of which `filled` elements were written.
void dropfrom(space* from);
void droppartial(element* block, uint32_t filled);
