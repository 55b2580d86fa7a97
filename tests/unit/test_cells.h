// Whole cells: the blocks that the scalar functions and INTERVAL make are
// not zeroed, so every byte of each element they write must be their own.
#pragma once

#include <cstring>
#include <string>

#include "tavrin/space.h"

// Leaves freed storage of this many elements full of a pattern, where the
// next block of that size is likely to be made.
inline void soilstorage(size_t elements) {
    element* block = newelementsraw(elements);
    std::memset(static_cast<void*>(block), 0xA5, elements * sizeof(element));
    dropblock(block);
}

// The bytes of the value field that an element of the kind uses; 0 for a
// kind whose element carries no name and value.
inline size_t valuebytes(uint32_t kind) {
    switch (kind) {
    case ASCII: return sizeof(unsigned char);
    case INTEGER: return sizeof(int64_t);
    case REAL: return sizeof(double);
    case COMPLEX: return 2 * sizeof(double);
    case OCTONION: return sizeof(double*);
    case SUBARRAY: return sizeof(space*);
    default: return 0;
    }
}

// The first of n elements that is not what a cleared element given its
// kind, form, attributes, name and value would be; empty when all are.
inline std::string unwholecell(const element* data, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) {
        const element& cell = data[i];
        element clean{};
        clean.kind = cell.kind;
        clean.form = cell.form;
        clean.attributes = cell.attributes;
        if (cell.kind == QUATERNION) {
            for (int p = 0; p < 4; p++) clean.quaternion[p] = cell.quaternion[p];
        } else if (size_t bytes = valuebytes(cell.kind)) {
            clean.name = cell.name;
            std::memcpy(static_cast<void*>(&clean.value), &cell.value, bytes);
        } else {
            return "element " + std::to_string(i) + ": kind " + std::to_string(cell.kind);
        }
        if (std::memcmp(&clean, &cell, sizeof cell) != 0) return "element " + std::to_string(i);
    }
    return "";
}
