// Entry points of the structural operators that the interpreter and the
// translator call.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

// Replaces the top (a count, a from-to pair or a from-to-step triple) by the
// range it describes; may hand the generation to the coprocessors.
void interval(space** top, space* instruction, space* quads);
// A coprocessor's slice of a posted INTERVAL job (the worker loop's branch
// for INTERVAL, which has no worker half).
void intervalslice(uint32_t slot);

// Rebuilds data in its own slot with the lengths of shape; returns 0, or 1
// after it reported an error (it unwinds only for 27).
int reshape(space* data, space* shape, space* instruction);
