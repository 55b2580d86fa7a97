// What REDUCE and REDUCELASTAXIS share: the groups of the folded axis, the
// frame that checks, folds and commits, and the in-line folds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavrin/space.h"

// The n elements of group g lie at g·groupstride + k·itemstride: runs of
// consecutive elements along the first axis, elements c apart along the
// last.
struct groups {
    const element* data;
    uint32_t n;  // elements in a group: the length of the folded axis
    uint32_t c;  // groups: the result's element count
    size_t groupstride, itemstride;
    const element& x(uint32_t g, uint32_t k) const {
        return data[g * groupstride + k * itemstride];
    }
};

enum class foldaxis { first, last };

void reducealong(space** top, space* instruction, space* quads, foldaxis axis);

// The result cells not written yet, [from, end); a failed fold turns them
// into placeholders before the result block is released.
struct unwritten {
    uint32_t from, end;
};

// The folds that combine plain elements without calling the function:
// ADD over mixed kinds (COMPLEXED, MIXEDSUM in its line) and the functions
// whose line says INLINEFOLD over one kind. They fill every cell of `result`, group by group from the
// first, and keep `left` up to date.
void addmixed(const groups& gr, element* result, unwritten& left, space** top, space* instruction);
void inlinefold(uint16_t function, const groups& gr, element* result, unwritten& left, space** top,
                space* instruction);
