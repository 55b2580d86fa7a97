// The interpreter: one activation runs a list of cells on the value stack.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

struct scope;

// Runs the cells from code until the cell whose flags are 0 and returns the
// new top. base is the lowest slot of the activation, locals its first local
// slot, top the current top (base - 1 when it starts with no values).
// function is the header of the code table when the list is a function's body.
space* machine(space* code, scope* names, space* locals, space* base, space* top,
               space* quads, uint32_t level, uint32_t slot, space* function = nullptr);
