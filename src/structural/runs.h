// What EACH and MASK share: the values they hand their function, the runs
// of the function, each laid out as a direct call on the value in an
// element slot, and the gathering of what each run leaves into one element
// of the result.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

struct activation;
struct functionrun;

// What the runs' results gather for the value they make: the flags they
// pass on (ISPROBABLE), their kinds (kind bits, STRUCTURED, HASFILE) and the
// depth of the deepest subarray among them.
struct gathering {
    uint32_t passed = 0;
    uint32_t produced = 0;
    int16_t deepest = 0;
};

struct functionruns {
    const space& function;
    activation& caller;
    space* cell;      // the EACH or MASK cell, for reports
    functionrun* run;  // of every run, in the function's local table entered once for all
};

// The value a function is given for an element: a subarray's nested value,
// or a scalar holding a copy of the element; either holds its own
// references.
space valueof(const element& e);

// Runs the function on the value in `slot`, the top, and returns the
// element of the result that the run leaves: a simple scalar gives its
// element, anything else a subarray holding it (an empty vector when the
// run left nothing). A simple scalar given for an enclosed one (`enclosed`)
// goes back into a subarray of its own, so that a run that keeps the
// structure gives the element back as it was. The slot then becomes where
// the next value goes: the top the run left, which is free again, or the
// same slot when the run left nothing. Values a run leaves below its top
// stay on the stack. `gathered` collects what the results give the value.
element runon(const functionruns& runs, space*& slot, gathering& gathered, bool enclosed);

// The runs on the values of the n elements given, each put in `slot`, and
// what each leaves written into `block`; `filled` counts the elements
// written, also when a run unwinds. An enclosed simple scalar is given back
// enclosed. A scalar's value takes the block of the last run's simple
// scalar when only that result held it.
void runelements(const functionruns& runs, const element* given, uint32_t n, element* block,
                 uint32_t& filled, space*& slot, gathering& gathered);

// The result's flags and depth, from what its elements gathered: the
// kinds, the subarrays and their depth are the elements', the rest the
// source's with what the runs passed on.
void finishresult(space& result, const space& source, const gathering& gathered, uint32_t elements);

// After an unwind: the values on the stack from `from` up go, and a result
// block of which `filled` elements were written.
void dropfrom(space* from);
void droppartial(element* block, uint32_t filled);
