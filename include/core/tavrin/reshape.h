// RESHAPE's rebuild of a value, shared by the instruction and by the
// translator's index lists.
#pragma once

#include "tavrin/space.h"

// Rebuilds data in its own slot with the lengths of shape; returns 0, or 1
// after it reported an error (it unwinds only for 27).
int reshape(space* data, space* shape, space* instruction);
// The same with a shape value the caller made, which it takes: the reshape
// takes its blocks, a refusal or an unwind lets them go.
int reshapeby(space* data, space& shape, space* instruction);
