// The reordering instructions: MIRROR and REVERSE, which reverse every axis
// at once, and TRANSPOSE, which reverses the order of the axes.
#include <algorithm>

#include "elements.h"
#include "tavrin/coprocessor.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"

namespace {

constexpr int32_t TRANSPOSERANKS = 8;

// One plane of a transposition: the operand's axis 0 against its last axis,
// copied in tiles so that the reads along axis 0 and the writes along the
// last axis both stay in cache; `poll` hears of each tile.
template <class POLL>
void transposeplane(element* to, const element* from, int64_t rows, int64_t columns,
                    int64_t fromstride, int64_t tostride, POLL& poll) {
    constexpr int64_t TILE = 16;
    for (int64_t i0 = 0; i0 < rows; i0 += TILE) {
        int64_t iend = std::min(i0 + TILE, rows);
        for (int64_t j0 = 0; j0 < columns; j0 += TILE) {
            int64_t jend = std::min(j0 + TILE, columns);
            for (int64_t i = i0; i < iend; i++)
                for (int64_t j = j0; j < jend; j++) to[i * tostride + j] = from[i + j * fromstride];
            poll((iend - i0) * (jend - j0));
        }
    }
}

// Copies the elements of an array of shape s (rank r >= 2) into `to` in the
// order of the transposed array: result element (i(r-1), ..., i0) is operand
// element (i0, ..., i(r-1)). The axes between the first and the last select
// the planes, advanced as an odometer.
template <class POLL>
void transposeinto(element* to, const element* from, const int64_t* s, int32_t r, POLL& poll) {
    int64_t fromstride[TRANSPOSERANKS];
    int64_t tostride[TRANSPOSERANKS];
    int64_t index[TRANSPOSERANKS] = {};
    fromstride[0] = 1;
    for (int32_t k = 1; k < r; k++) fromstride[k] = fromstride[k - 1] * s[k - 1];
    tostride[r - 1] = 1;
    for (int32_t k = r - 2; k >= 0; k--) tostride[k] = tostride[k + 1] * s[k + 1];
    int64_t planes = 1;
    for (int32_t k = 1; k < r - 1; k++) planes *= s[k];
    int64_t fromoffset = 0;
    int64_t tooffset = 0;
    for (int64_t p = 0; p < planes; p++) {
        transposeplane(to + tooffset, from + fromoffset, s[0], s[r - 1], fromstride[r - 1],
                       tostride[0], poll);
        for (int32_t k = 1; k < r - 1; k++) {
            fromoffset += fromstride[k];
            tooffset += tostride[k];
            if (++index[k] < s[k]) break;
            fromoffset -= s[k] * fromstride[k];
            tooffset -= s[k] * tostride[k];
            index[k] = 0;
        }
    }
}

// An empty value has no elements to move, but its axes still turn.
void reverseaxes(space& v) {
    element* shape = newshape(v.rank);
    for (int32_t k = 0; k < v.rank; k++) shape[k].value.integer = axis(v, v.rank - 1 - k);
    drop(v.shape_pointer);
    v.shape_pointer = shape;
}

}  // namespace

// MIRROR and REVERSE: element k takes the place of element count - 1 - k.
flow reverse_instruction(activation&, space* cell) {
    space& v = *sp;
    if (v.rank < 0) return errorexit(994, cell);
    if (!v.data_pointer) return NEXT;
    uint32_t n = elementcount(v);
    if (!copyablekinds(v.data_pointer, n)) return errorexit(994, cell);
    operations += n;
    if (n <= 1) return NEXT;
    element* data = newelements(n);
    elementsource from = opensource(v);
    for (uint32_t k = 0; k < n;) {
        for (uint32_t end = chunkend(k, n); k < end; k++) data[k] = from.data[n - 1 - k];
        pollcopy(v, from, data);
    }
    carriedall(from, data);
    closesource(from);
    v.data_pointer = data;
    return NEXT;
}

flow transpose_instruction(activation&, space* cell) {
    space& v = *sp;
    if (v.rank >= 0 && !v.data_pointer) {
        if (v.rank >= 2) reverseaxes(v);
        return NEXT;
    }
    if (v.flags & ISADDRESS) return errorexit(159, cell);
    if (v.rank < 2) return NEXT;
    if (v.rank > TRANSPOSERANKS) return errorexit(970, cell);
    int32_t r = v.rank;
    int64_t s[TRANSPOSERANKS];
    for (int32_t k = 0; k < r; k++) s[k] = axis(v, k);
    element* data = newelements(v.elements);
    element* shape = newshape(r);
    for (int32_t k = 0; k < r; k++) shape[k].value.integer = s[r - 1 - k];
    elementsource from = opensource(v);
    int64_t copied = 0;
    auto poll = [&](int64_t tile) {
        copied += tile;
        if (copied < SLICECHUNK) return;
        copied = 0;
        pollcopy(v, from, data, shape);
    };
    transposeinto(data, from.data, s, r, poll);
    carriedall(from, data);
    closesource(from);
    drop(v.shape_pointer);
    v.shape_pointer = shape;
    v.data_pointer = data;
    operations += v.elements;
    return NEXT;
}
