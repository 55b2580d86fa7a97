// The reordering instructions: MIRROR and REVERSE, which reverse every axis
// at once, and TRANSPOSE, which reverses the order of the axes.
#include "interp/elements.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"

namespace {

constexpr int32_t TRANSPOSERANKS = 8;

// Copies the elements of an array of shape s (rank r >= 2) into `to` in
// the order of the transposed array: the operand's last axis varies
// fastest. The innermost loop walks that axis with its stride; the other
// axes advance as an odometer, last but one fastest.
void transposeinto(element* to, const element* from, const int64_t* s, int32_t r) {
    int64_t stride[TRANSPOSERANKS];
    int64_t index[TRANSPOSERANKS] = {};
    stride[0] = 1;
    for (int32_t k = 1; k < r; k++) stride[k] = stride[k - 1] * s[k - 1];
    const int64_t inner = s[r - 1];
    const int64_t step = stride[r - 1];
    const int64_t cells = stride[r - 1];
    int64_t offset = 0;
    for (int64_t c = 0; c < cells; c++) {
        const element* run = from + offset;
        for (int64_t j = 0; j < inner; j++) *to++ = run[j * step];
        for (int32_t k = r - 2; k >= 0; k--) {
            offset += stride[k];
            if (++index[k] < s[k]) break;
            offset -= s[k] * stride[k];
            index[k] = 0;
        }
    }
}

}  // namespace

// MIRROR and REVERSE: element k takes the place of element count - 1 - k.
flow reverse_instruction(activation&, space* cell) {
    space& v = *sp;
    if (v.rank < 0) return errorexit(994, cell);
    if (!v.data_pointer) return NEXT;
    uint32_t n = elementcount(v);
    if (!plainkinds(v.data_pointer, n)) return errorexit(994, cell);
    operations += n;
    if (n <= 1) return NEXT;
    element* data = newelements(n);
    elementsource from = opensource(v);
    for (uint32_t k = 0; k < n; k++) data[k] = from.data[n - 1 - k];
    carriedall(from, data);
    closesource(from);
    v.data_pointer = data;
    return NEXT;
}

flow transpose_instruction(activation&, space* cell) {
    space& v = *sp;
    if (v.rank >= 0 && !v.data_pointer) return NEXT;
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
    transposeinto(data, from.data, s, r);
    carriedall(from, data);
    closesource(from);
    drop(v.shape_pointer);
    v.shape_pointer = shape;
    v.data_pointer = data;
    operations += v.elements;
    return NEXT;
}
