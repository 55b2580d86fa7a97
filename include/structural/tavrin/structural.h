// Entry points of the structural operators that the interpreter calls;
// RESHAPE's rebuild, which the translator shares, is the core's.
#pragma once

#include <cstdint>

#include "tavrin/reshape.h"
#include "tavrin/space.h"

// Replaces the top (a count, a from-to pair or a from-to-step triple) by the
// range it describes; may hand the generation to the coprocessors.
void interval(space** top, space* instruction, space* quads);
// A coprocessor's slice of a posted INTERVAL job, which INTERVAL posts as
// its worker half.
void intervalslice(uint32_t slot);

// ENLIST of a nested value: the vector of its leaves, depth first.
void enlist(space** top, space* cell);
// MATCH and EXACT MATCH of the value below the top with the top: the lower
// slot takes the verdict and the stack pops one place.
void matchvalues(space** top, space* cell);

// Between numbers and characters, at every level of nesting, in place.
void enascii(space** top, space* cell, space* quads);
void deascii(space** top, space* cell, space* quads);
// Between short numeric vectors and hypercomplex scalars; ENCAPSULATE warns
// (1003, 1004) and goes on where it cannot pack.
void encapsulate(space** top, space* cell, space* quads);
void decapsulate(space** top, space* cell, space* quads);
// Not available: reports 994 and unwinds.
[[noreturn]] void group(space** top, space* cell);

struct activation;

// EACH and MASK are run by the activation `caller`, whose `level` and
// system variables (`quads`) the caller passes: the activation itself is
// the machine's, and only the machine's runs look into it.
//
// EACH of a monadic function (taken off the stack by the caller, who keeps
// and releases it) over the argument in slot top: every element runs the
// function once, one level below the caller's runs. Returns the result's
// slot, the new top; what the runs left besides their results lies below.
space* monadiceach(const space& function, activation& caller, uint32_t level, space* top,
                   space* instruction);
// MASK of a monadic function over the data below the mask in slot top: the
// function runs once on the window of every data position. Returns the
// result's slot; the mask is consumed, the data stays for the caller.
space* mask(const space& function, activation& caller, uint32_t level, space* quads,
            space* top, space* instruction);
