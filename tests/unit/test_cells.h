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

// The first of n elements that is not what a cleared element given its
// kind, form, attributes, name and value would be; empty when all are.
inline std::string unwholecell(const element* data, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) {
        const element& cell = data[i];
        element clean{};
        clean.kind = cell.kind;
        clean.form = cell.form;
        clean.attributes = cell.attributes;
        switch (cell.kind) {
        case ASCII:
            clean.name = cell.name;
            clean.value.ascii = cell.value.ascii;
            break;
        case INTEGER:
            clean.name = cell.name;
            clean.value.integer = cell.value.integer;
            break;
        case REAL:
            clean.name = cell.name;
            clean.value.real = cell.value.real;
            break;
        case COMPLEX:
            clean.name = cell.name;
            clean.value.complex_[0] = cell.value.complex_[0];
            clean.value.complex_[1] = cell.value.complex_[1];
            break;
        case QUATERNION:
            for (int p = 0; p < 4; p++) clean.quaternion[p] = cell.quaternion[p];
            break;
        case OCTONION:
            clean.name = cell.name;
            clean.value.octonion = cell.value.octonion;
            break;
        case SUBARRAY:
            clean.name = cell.name;
            clean.value.subarray = cell.value.subarray;
            break;
        default:
            return "element " + std::to_string(i) + ": kind " + std::to_string(cell.kind);
        }
        if (std::memcmp(&clean, &cell, sizeof cell) != 0) return "element " + std::to_string(i);
    }
    return "";
}
