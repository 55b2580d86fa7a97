// The calling forms of the scalar functions.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

// copy: 0 lets the result reuse an operand's data block whose count is 1,
// 1 asks for a new block; a nested call passes the caller's flag minus 2.
using monadic_function = void (*)(space* top, space* instruction, space* quads, int copy);
using random_function = void (*)(space* top, space* instruction, space* quads, int copy,
                                 int64_t* state);
// The right operand is *top, the left one below it; the result replaces
// the left operand and *top moves down one space.
using dyadic_function = void (*)(space** top, space* instruction, space* quads, int copy);

void add(space** top, space* instruction, space* quads, int copy);

void conjugate(space* top, space* instruction, space* quads, int copy);
void negative(space* top, space* instruction, space* quads, int copy);

// Worker halves: the slice of a handed-off job on worker `slot`
// (coprocessor.h gives the calling forms).
void vec_add(space** operand, space* instruction, space* quads, unsigned slot);
void vec_conjugate(space* operand, space* instruction, space* quads, unsigned slot);
void vec_negative(space* operand, space* instruction, space* quads, unsigned slot);
