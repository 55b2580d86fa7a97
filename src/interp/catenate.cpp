// The dyadic structural instructions CATENATE, COMPRESS, COMPRESSLASTAXIS
// and REPLICATE. L is the value below the top, R the top; the result takes
// L's slot and the stack pops one place.
#include <algorithm>

#include "elements.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/structural.h"

namespace {

// A value without elements; cells are not values.
bool novalues(const space& s) { return s.rank >= 0 && !s.data_pointer; }

// The depth a run of elements gives a vector; only subarrays need a look.
int16_t nesting(const element* data, uint32_t count, uint32_t structured) {
    return structured ? heldepth(1, data, count) : int16_t{1};
}

// R goes; L, in its slot, is the result.
flow keepleft() {
    popvalue();
    return NEXT;
}

// L goes; R moves down into L's slot.
flow keepright() {
    dereferencepoint(sp - 1);
    sp[-1] = *sp;
    *sp = space{};
    sp--;
    return NEXT;
}

// Both go; the empty vector takes L's slot, characters staying characters.
flow emptyinstead() {
    space empty = emptyvector();
    empty.flags |= sp[-1].flags & HASASCII;
    popvalue();
    dereferencepoint(sp);
    *sp = empty;
    return NEXT;
}

// The shape block of a vector of n elements made from L: L's own when it is
// a vector that owns it, else a new one.
element* vectorshape(space& left, uint32_t n) {
    element* shape = left.shape_pointer;
    if (left.rank != 1 || blockcount(shape) != 1) {
        shape = newshape(1);
        drop(left.shape_pointer);
    }
    shape[0].value.integer = n;
    return shape;
}

}  // namespace

// -------------------------------------------------------------- CATENATE
flow catenate_instruction(activation&, space* cell) {
    space& left = sp[-1];
    space& right = sp[0];
    if (novalues(left)) return novalues(right) ? keepleft() : keepright();
    if (left.rank < 0 || left.rank > 1 || right.rank < 0 || right.rank > 1)
        return errorexit(994, cell);
    if (left.rank == 1 && novalues(right)) return keepleft();
    uint32_t nl = elementcount(left);
    uint32_t nr = elementcount(right);
    // elements that stay where they are need no look: growth costs what R brings
    bool leftstays = blockcount(left.data_pointer) == 1;
    if ((!leftstays && !copyablekinds(left.data_pointer, nl)) || !copyablekinds(right.data_pointer, nr))
        return errorexit(994, cell);
    if (int64_t{nl} + nr > INTEGER_LIMIT) return errorexit(146, cell);
    uint32_t n = nl + nr;
    uint32_t leftnested = left.flags & STRUCTURED;
    // an empty R brings no elements, so none of its kinds
    uint32_t rightkinds = nr ? right.flags & (KINDBITS | STRUCTURED | HASFILE) : 0u;
    uint32_t flags = (left.flags & ~(SHAPEBITS | ISSTRUCTURE | COMPLEXED)) | rightkinds;
    left.shape_pointer = vectorshape(left, n);
    elementsource lefts = opensource(left);
    element* data = refit(lefts, n);
    elementsource rights = opensource(right);
    carry(data + nl, rights, 0, nr);
    closesource(rights);
    left.rank = 1;
    left.elements = n;
    left.data_pointer = data;
    left.flags = complexedrule(flags, n) | shapeflags(1, n);
    left.depth = std::max(nesting(data, nl, leftnested),
                          nesting(data + nl, nr, right.flags & STRUCTURED));
    popvalue();
    operations += n;
    return NEXT;
}

// ------------------------------------------------- COMPRESS, COMPRESSLASTAXIS
namespace {

// The positions that a mask keeps.
uint32_t kept(const element* mask, uint32_t m) {
    uint32_t k = 0;
    for (uint32_t i = 0; i < m; i++) k += mask[i].value.integer >= 1;
    return k;
}

// A scalar L takes the mask's length: one copy of its element per position kept.
void compressscalar(space& left, uint32_t k) {
    space result = newvector(k);
    for (uint32_t i = 0; i < k; i++) result.data_pointer[i] = left.data_pointer[0];
    referencedataelems(result.data_pointer, k);
    result.flags = left.flags & ~SHAPEBITS;
    finishvalue(result);
    dereferencepoint(&left);
    left = result;
}

// Carries the kept elements (along axis 0) or kept major cells (along the
// last axis) of L into a block of k / m of its elements.
element* compressed(space& left, const element* mask, uint32_t m, uint32_t total, bool lastaxis) {
    element* data = newelements(total);
    elementsource from = opensource(left);
    uint32_t p = 0;
    if (lastaxis) {
        uint32_t size = from.count / m;
        for (uint32_t k = 0; k < m; k++)
            if (mask[k].value.integer >= 1) {
                carry(data + p, from, k * size, size);
                p += size;
            }
    } else {
        for (uint32_t i = 0; i < from.count; i++)
            if (mask[i % m].value.integer >= 1) carry(data + p++, from, i, 1);
    }
    closesource(from);
    return data;
}

flow compress(space* cell, bool lastaxis) {
    space& left = sp[-1];
    space& right = sp[0];
    if (left.rank >= 0) operations += elementcount(left);
    if (right.rank < 0 || (right.flags & (KINDBITS | STRUCTURED | HASFILE)) != HASINTEGER)
        return errorexit(4, cell);
    if (left.rank < 0) return errorexit(994, cell);
    if (!right.data_pointer) return emptyinstead();
    if (right.flags & SCALARLIKE)
        return right.data_pointer[0].value.integer >= 1 ? keepleft() : emptyinstead();
    if (right.rank > 1) return errorexit(4, cell);
    const element* mask = right.data_pointer;
    uint32_t m = right.elements;
    if (left.rank == 0) {
        uint32_t k = kept(mask, m);
        if (k == 0 || !left.data_pointer) return emptyinstead();  // an empty scalar repeats nothing
        compressscalar(left, k);
        return keepleft();
    }
    int32_t compressedaxis = lastaxis ? left.rank - 1 : 0;
    if (axis(left, compressedaxis) != m) return errorexit(31, cell);
    uint32_t k = kept(mask, m);
    uint32_t total = static_cast<uint32_t>(elementcount(left) / m * k);
    element* shape = newshape(left.rank);
    for (int32_t a = 0; a < left.rank; a++) shape[a].value.integer = axis(left, a);
    shape[compressedaxis].value.integer = k;
    uint32_t ascii = left.flags & HASASCII;
    if (total == 0) {
        elementsource from = opensource(left);
        closesource(from);
    } else {
        left.data_pointer = compressed(left, mask, m, total, lastaxis);
    }
    drop(left.shape_pointer);
    left.shape_pointer = shape;
    left.elements = total;
    finishvalue(left);
    if (total == 0) left.flags |= ascii;  // an empty result keeps its prototype
    return keepleft();
}

}  // namespace

flow compress_instruction(activation&, space* cell) { return compress(cell, cell->opcode == COMPRESSLASTAXIS); }

// -------------------------------------------------------------- REPLICATE
// The whole of L repeated n times, as a vector: RESHAPE to n x count(L).
flow replicate_instruction(activation&, space* cell) {
    space& left = sp[-1];
    space& right = sp[0];
    if (left.rank < 0 || right.rank < 0) return errorexit(994, cell);
    if (!right.data_pointer) return emptyinstead();
    if (!(right.flags & (SCALARLIKE | HASINTEGER)) || right.data_pointer[0].kind != INTEGER)
        return errorexit(994, cell);
    int64_t n = right.data_pointer[0].value.integer;
    if (n == 0) return emptyinstead();
    if (n == 1) return keepleft();
    int64_t length = n * elementcount(left);
    if (length > INTEGER_LIMIT) return errorexit(146, cell);
    // The count stays on the stack until the reshape has succeeded, so that
    // a refusal leaves both operands as they were.
    space shape = newvector(1);
    shape.data_pointer[0].kind = INTEGER;
    shape.data_pointer[0].form = FORM_NUMBER;
    shape.data_pointer[0].value.integer = length;
    finishvalue(shape);
    if (reshapeby(sp - 1, shape, cell) != 0) return ERROREXIT;
    popvalue();
    operations += sp->elements;
    return NEXT;
}
