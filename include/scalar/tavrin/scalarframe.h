// What the scalar-function frames share with the folds above them: the
// parts of a number, the refusal, the release of a failed result block and
// the counters.
#pragma once

#include <cstdint>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/refderef.h"
#include "tavrin/space.h"

// Parts of a number: integers and reals have one, complex numbers two,
// quaternions four and octonions eight.
template <uint32_t K> constexpr int parts = K == COMPLEX ? 2 : K == QUATERNION ? 4 : K == OCTONION ? 8 : 1;

// After a failed slice the unwritten elements of a new block become
// integers 0, so that the block releases.
inline uint32_t placeholders(element* result, uint32_t from, uint32_t end) {
    for (uint32_t i = from; i < end; i++) {
        result[i] = element{};
        result[i].kind = INTEGER;
        result[i].form = FORM_NUMBER;
    }
    return from < end ? uint32_t{HASINTEGER} : 0;
}

// A failed call lets go of the new block it was writing, whose cells from
// `from` to `end` were never written. An unwritten tail is not walked:
// writing it would fault in pages only to free them.
inline void releasepartial(element* block, uint32_t n, uint32_t from, uint32_t end) {
    if (end < n) placeholders(block, from, end);
    space partial{};
    partial.rank = 1;
    partial.flags = OWNSBLOCKS;
    partial.elements = end < n ? n : from;
    partial.data_pointer = block;
    dereferencepoint(&partial);
}

// What a call did, its floating-point operations and its operations,
// counted where it ran: a nested call in the record of its thread, any
// other on the interpreter thread, in slot 0's. The weights are never
// negative, so that adding none changes no count.
[[gnu::always_inline]] inline void countwork(bool nested, double flops, uint32_t n) {
    if (nested) {
        if (flops != 0) from_coprocessor[thisslot].current_flops.fetch_add(flops, std::memory_order_relaxed);
        if (thisslot == 0)
            operations += n;
        else
            from_coprocessor[thisslot].operations += n;
        return;
    }
    if (flops != 0) addflops0(flops);
    flopos = from_coprocessor[0].current_flops.load(std::memory_order_relaxed);
    from_coprocessor[0].total_flops += flopos;
    operations += n;
}
