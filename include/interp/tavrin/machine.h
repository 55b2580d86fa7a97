// The interpreter: one activation runs a list of cells on the value stack.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

struct scope;
struct activation;

// Runs the cells from code until the cell whose flags are 0 and returns the
// new top. base is the lowest slot of the activation, locals its first local
// slot, top the current top (base - 1 when it starts with no values).
// function is the header of the code table when the list is a function's body.
// A sentence at level 0 works on the user's stack, and so does a nested one
// that userstack says so of (a file's sentence that such a sentence reads):
// its error exit leaves what a failed instruction gave back.
space* machine(space* code, scope* names, space* locals, space* base, space* top,
               space* quads, uint32_t level, uint32_t slot, space* function = nullptr,
               bool userstack = false);

// A run nested in the running cell took the caller's slots from `slot` up
// (a call's arguments, whose place its results take): the cell changed them.
void reached(space* slot);

// A function run many times in a row at one level (the passes of LOOP, the
// runs of EACH and MASK) has its activation set up once, by runner, and each
// run starts it afresh, as machine would a new one, on the region from base
// (locals its first local slot) with the top given; returns the new top.
// A run that ended at the nesting limit unwinds, silently, and ends its
// caller as at the limit.
activation runner(space* code, scope* names, space* quads, uint32_t level, uint32_t slot,
                  space* function);
space* runagain(activation& caller, activation& act, space* locals, space* base, space* top);

// EACH and MASK run one monadic function many times, each run laid out as a
// direct call on the value on top, all in one activation at `level`. The
// function's local table is entered once for all the runs (none when it has
// no table) and left once, with the activation.
struct functionrun;
functionrun* enterruns(const activation& caller, const space& function, uint32_t level);
void leaveruns(const activation& caller, functionrun* runs);
// One run; returns the top it leaves (the slot below the argument's when it
// leaves nothing). Local slots above the stack limit are refused with 806,
// which unwinds; so does a run that ended at the nesting limit, as
// runagain's do.
space* runonce(activation& caller, const space& function, functionrun* runs, space* cell);
