// RESHAPE: the data take the shape's integers as their axis lengths, their
// elements repeated cyclically or cut off to the product of the lengths. The
// data are rewritten in place and the shape space is consumed: its data
// block becomes the data's shape block.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tavrin/exception.h"
#include "tavrin/refderef.h"
#include "tavrin/reshape.h"

namespace {

int report(int code, space* data, space* instruction) {
    space* shown = data;
    exception(code, &shown, instruction);
    return 1;
}

// No element owns a block: a copy is a bulk copy.
bool plainelements(const element* d, uint32_t n) {
    for (uint32_t i = 0; i < n; i++)
        if (ownsblocks(d[i])) return false;
    return true;
}

// ------------------------------------------------------------- the shape
// The value of a shape element that stands for a whole number, if it does.
bool integral(const element& e, int64_t& value) {
    const double* parts = nullptr;
    int count = 0;
    switch (e.kind) {
    case REAL: parts = &e.value.real, count = 1; break;
    case COMPLEX: parts = e.value.complex_, count = 2; break;
    case QUATERNION: parts = e.quaternion, count = 4; break;
    case OCTONION: parts = e.value.octonion, count = 8; break;
    default: return false;
    }
    for (int p = 1; p < count; p++)
        if (parts[p] != 0) return false;
    double x = parts[0];
    if (!std::isfinite(x) || x != std::trunc(x) || std::fabs(x) >= 9.2e18) return false;
    value = static_cast<int64_t>(x);
    return true;
}

// The length a shape element gives, when it stands for a whole number.
bool lengthof(const element& e, int64_t& value) {
    if (e.kind != INTEGER) return integral(e, value);
    value = e.value.integer;
    return true;
}

// The shape's elements as plain integers: its own block when it holds them
// already, else a converted copy, so that a refused shape stays as it was.
// 0, or the code of a refusal.
int shapeintegers(const space& shape, element*& lengths) {
    uint32_t m = elementcount(shape);
    const element* d = shape.data_pointer;
    lengths = shape.data_pointer;
    bool integers = (shape.flags & (KINDBITS | HASFILE)) == HASINTEGER;
    if (integers && plainelements(d, m)) return 0;  // named integers lose their names
    int refusal = 0;
    int64_t value = 0;
    for (uint32_t i = 0; i < m; i++) {
        if (d[i].kind == ASCII) return 1102;
        if (!lengthof(d[i], value)) refusal = 113;
    }
    if (refusal) return refusal;
    lengths = newelements(m);
    for (uint32_t i = 0; i < m; i++) {
        lengthof(d[i], value);
        lengths[i].kind = INTEGER;
        lengths[i].form = FORM_NUMBER;
        lengths[i].value.integer = value;
    }
    return 0;
}

// The product of the m lengths, when they are all 0 or more.
int shapeproduct(const element* d, uint32_t m, uint64_t& product) {
    bool zero = false;
    for (uint32_t i = 0; i < m; i++) {
        if (d[i].kind != INTEGER || d[i].value.integer < 0) return 113;
        zero = zero || d[i].value.integer == 0;
    }
    product = 1;
    if (zero) {
        product = 0;
        return 0;
    }
    for (uint32_t i = 0; i < m; i++) {
        auto length = static_cast<uint64_t>(d[i].value.integer);
        if (length > static_cast<uint64_t>(INTEGER_LIMIT)) return 146;
        product *= length;
        if (product > static_cast<uint64_t>(INTEGER_LIMIT)) return 146;
    }
    return 0;
}

// ---------------------------------------------------------------- copies
// The copies of elements [0, count) that the call will make: 0, or the
// refusal. A value of one kind refuses by 991 while it grows.
int refusecopies(const space& data, uint32_t count, bool growing) {
    for (uint32_t i = 0; i < count; i++)
        if (!copyablekind(data.data_pointer[i].kind))
            return growing && !(data.flags & (COMPLEXED | STRUCTURED)) ? 991 : 994;
    return 0;
}

// A copied element's references of its own; while growing an octonion
// gets a payload of its own.
void ownreferences(element& e, bool growing) {
    if (growing && e.kind == OCTONION) {
        double* payload = newoctonion();
        std::memcpy(payload, e.value.octonion, 8 * sizeof(double));
        e.value.octonion = payload;
        take(e.name);
    } else {
        referencedataelems(&e, 1);
    }
}

// Copies count elements, each with references of its own, a chunk at a
// time, acting on an interrupt between two. Out of storage or interrupted,
// the copies made let go again and read as nothing.
void copyelements(element* to, const element* from, uint32_t count, bool growing, bool plain) {
    uint32_t i = 0;
    try {
        while (i < count) {
            uint32_t end = chunkend(i, count);
            std::memcpy(static_cast<void*>(to + i), from + i, (end - i) * sizeof(element));
            if (plain) i = end;
            for (; i < end; i++) ownreferences(to[i], growing);
            if (i < count) pollsignals();
        }
    } catch (...) {
        dereferencedataelems(to, i);
        std::memset(static_cast<void*>(to), 0, count * sizeof(element));
        throw;
    }
}

// The data's hold on its old block goes, with what the block held when it
// was the last hold.
void releaseblock(const space& data, element* block) {
    space old{};
    old.rank = 1;
    old.flags = data.flags;
    old.elements = elementcount(data);
    old.data_pointer = block;
    dereferencepoint(&old);
}

element* copiedblock(const space& data, uint32_t count, uint32_t room, bool growing, bool plain) {
    element* fresh = newelements(room);
    try {
        copyelements(fresh, data.data_pointer, count, growing, plain);
    } catch (...) {
        freeblock(fresh);
        throw;
    }
    return fresh;
}

// Positions n to p - 1 repeat positions 0 to n - 1; each round copies the
// run already in place, which repeats them whole.
void repeat(element* block, uint32_t n, uint32_t p, bool plain) {
    uint32_t filled = n;
    try {
        while (filled < p) {
            uint32_t run = filled < p - filled ? filled : p - filled;
            copyelements(block + filled, block, run, true, plain);
            filled += run;
        }
    } catch (...) {
        dereferencedataelems(block + n, filled - n);
        std::memset(static_cast<void*>(block + n), 0, (filled - n) * sizeof(element));
        throw;
    }
}

element* resized(element* block, uint32_t p) {
    return static_cast<element*>(Reallocate(block, static_cast<size_t>(p) * sizeof(element)));
}

// The data's new block of p elements, or its own block resized.
element* newdata(space* data, uint32_t p, bool plain) {
    element* block = data->data_pointer;
    uint32_t n = elementcount(*data);
    bool own = blockcount(block) == 1;
    if (p > n) {
        element* grown = own ? resized(block, p) : copiedblock(*data, n, p, true, plain);
        if (!own) releaseblock(*data, block);
        data->data_pointer = grown;
        repeat(grown, n, p, plain);
        return grown;
    }
    if (own) {
        dereferencedataelems(block + p, n - p);
        return data->data_pointer = resized(block, p);
    }
    element* kept = copiedblock(*data, p, p, false, plain);
    releaseblock(*data, block);
    return data->data_pointer = kept;
}

// Shrinking may leave fewer kinds than the flags name.
void remaining(space* data, uint32_t p) {
    if (!(data->flags & (COMPLEXED | STRUCTURED | HASFILE))) return;
    data->flags = (data->flags & ~(KINDBITS | COMPLEXED | STRUCTURED | HASFILE)) |
                  contentflags(data->data_pointer, p);
}

// ------------------------------------------------------- the empty shape
// The data keep rank, shape and elements; a block they share becomes their own.
int emptyshape(space* data, space* shape, space* instruction) {
    bool keep = data->rank < 0 || (data->flags & ISFUNCTION) || !data->data_pointer;
    bool own = !keep && blockcount(data->data_pointer) == 1;
    uint32_t n = keep ? 0 : elementcount(*data);
    if (!keep && !own) {
        if (int refusal = refusecopies(*data, n, false)) return report(refusal, data, instruction);
    }
    if (!keep && own) data->flags |= INOUT;
    if (!keep && !own) {
        element* block = data->data_pointer;
        data->data_pointer = copiedblock(*data, n, n, false, plainelements(block, n));
        releaseblock(*data, block);
    }
    dereferencepoint(shape);
    *shape = space{};
    return 0;
}

// ------------------------------------------------------------ the result
void takeshape(space* data, space* shape) {
    if (data->rank >= 0) drop(data->shape_pointer);
    drop(shape->shape_pointer);
    data->shape_pointer = shape->data_pointer;
    data->rank = static_cast<int32_t>(elementcount(*shape));
    *shape = space{};
}

void emptyresult(space* data) {
    if (data->data_pointer) releaseblock(*data, data->data_pointer);
    data->data_pointer = nullptr;
    data->elements = 0;
    data->flags = (data->rank == 1 ? ISVECTOR : ISARRAY) | ISEMPTY;
    data->depth = 1;
    data->bounds = {0, 0};
}

// The first `distinct` elements are the ones the others repeat: they alone
// decide the depth, so an enclosed scalar or an atom repeated counts what it
// encloses.
void sizedresult(space* data, uint32_t p, uint32_t distinct) {
    data->depth = data->flags & STRUCTURED ? heldepth(data->rank, data->data_pointer, distinct) : 1;
    data->flags &= ~(ISSCALAR | ISONEELEMENT | ISVECTOR | ISARRAY | ISSTRUCTURE | ISEMPTY);
    data->flags |= (data->rank == 1 ? ISVECTOR : ISARRAY) | (p == 1 ? ISONEELEMENT : 0u);
    data->elements = p;
    data->bounds = {0, static_cast<int32_t>(p - 1)};
}

// What the data refuse to become p elements: 0, or the code of the refusal.
int datarefusal(const space& data, uint64_t product) {
    auto p = static_cast<uint32_t>(product);
    if (data.rank < 0) return 994;  // a cell has no elements to shape
    uint32_t n = elementcount(data);
    if (p != 0 && n == 0) return 11;
    if (p == 0 || p == n) return 0;
    bool own = blockcount(data.data_pointer) == 1;
    uint32_t copies = p > n ? (own ? (p - n < n ? p - n : n) : n) : (own ? 0 : p);
    return refusecopies(data, copies, p > n);
}

// The shape's data block gives way to its lengths.
void adoptlengths(space* shape, element* lengths) {
    if (lengths == shape->data_pointer) return;
    releaseblock(*shape, shape->data_pointer);
    shape->data_pointer = lengths;
}

}  // namespace

int reshapeby(space* data, space& shape, space* instruction) {
    int refused;
    try {
        refused = reshape(data, &shape, instruction);
    } catch (...) {  // out of storage: the shape is not taken
        dereferencepoint(&shape);
        throw;
    }
    if (refused) dereferencepoint(&shape);
    return refused;
}

int reshape(space* data, space* shape, space* instruction) {
    if (shape->rank > 1 || shape->rank < 0) return report(10, data, instruction);
    if ((shape->flags & ISEMPTY) || elementcount(*shape) == 0)
        return emptyshape(data, shape, instruction);
    if (shape->flags & STRUCTURED) return report(1101, data, instruction);
    element* lengths = nullptr;
    if (int refusal = shapeintegers(*shape, lengths)) return report(refusal, data, instruction);
    uint64_t product = 0;
    int refusal = shapeproduct(lengths, elementcount(*shape), product);
    if (!refusal) refusal = datarefusal(*data, product);
    if (refusal) {
        if (lengths != shape->data_pointer) freeblock(lengths);
        return report(refusal, data, instruction);
    }
    adoptlengths(shape, lengths);

    auto p = static_cast<uint32_t>(product);
    uint32_t n = elementcount(*data);
    if (p == 0) {
        takeshape(data, shape);
        emptyresult(data);
        return 0;
    }
    if (p != n) newdata(data, p, plainelements(data->data_pointer, n));
    if (p < n) remaining(data, p);
    takeshape(data, shape);
    sizedresult(data, p, p < n ? p : n);
    return 0;
}
