// What the structural operators share for walking nested values: the depth
// guard of their recursion.
#pragma once

#include <cstdint>

#include "tavrin/coprocessor.h"
#include "tavrin/space.h"

// The walks recurse on the C++ stack, one frame per level of nesting: as
// deep as values nest, which keeps them well inside it.
constexpr uint32_t NESTLIMIT = MAXNESTING;

// Whether some subarray lies more than `levels` levels below the value;
// decided by the element kinds, whatever the flags say.
inline bool nestedbeyond(const space& v, uint32_t levels) {
    uint32_t n = elementcount(v);
    for (uint32_t i = 0; i < n; i++) {
        const element& e = v.data_pointer[i];
        if (e.kind != SUBARRAY) continue;
        if (levels == 0 || nestedbeyond(*e.value.subarray, levels - 1)) return true;
    }
    return false;
}
