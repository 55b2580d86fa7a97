// Carrying elements from one value into another, and the small builders
// that the structural instructions share.
//
// A data block that its value owns alone gives its elements up: they move
// into the result, with what they own, and no count changes. A block that
// another owner shares keeps its elements: the result gets copies, which
// take their references as the element walk does. A scalar's one-element
// block follows the same rule.
#pragma once

#include <cstdint>
#include <cstring>

#include "tavrin/exception.h"
#include "tavrin/refderef.h"
#include "tavrin/space.h"

// The elements of a value, detached from it for carrying.
struct elementsource {
    element* data;
    uint32_t count;
    uint32_t carried;  // moved out of an owned block: not released with it
    bool owned;
};

// Takes the data block out of the value; the value keeps its other fields.
inline elementsource opensource(space& s) {
    elementsource from{s.data_pointer, elementcount(s), 0, blockcount(s.data_pointer) == 1};
    s.data_pointer = nullptr;
    return from;
}

// An element moved out of an owned block leaves a filler behind, which the
// walks pass over.
inline void leavefillers(element* data, uint32_t count) {
    std::memset(static_cast<void*>(data), 0, count * sizeof(element));
    for (uint32_t i = 0; i < count; i++) data[i].kind = FILLER;
}

// Carries n elements from position at of the source to `to`.
inline void carry(element* to, elementsource& from, uint32_t at, uint32_t n) {
    if (n == 0) return;
    std::memcpy(static_cast<void*>(to), from.data + at, n * sizeof(element));
    if (!from.owned) {
        referencedataelems(to, n);
        return;
    }
    leavefillers(from.data + at, n);
    from.carried += n;
}

// After the caller has copied every source element once into `to`, in any
// order: the copies own what the originals owned.
inline void carriedall(elementsource& from, element* to) {
    if (from.owned)
        from.carried = from.count;
    else
        referencedataelems(to, from.count);
}

// The value a subarray element holds, as a value of its own.
inline space unwrap(elementsource& from, uint32_t at) {
    element& e = from.data[at];
    space* holder = e.value.subarray;
    space inner = *holder;
    if (from.owned && blockcount(holder) == 1) {
        freeblock(holder);
        leavefillers(&e, 1);
        from.carried++;
    } else {
        referencepoint(&inner);
    }
    return inner;
}

// Between two chunks of a bitwise copy into `data`, which owns nothing yet:
// an interrupt gives the source back to its value, lets the copy (and a new
// shape block) go, and is acted on.
inline void pollcopy(space& v, elementsource& from, element* data, element* shape = nullptr) {
    if (!signalnoted()) return;
    v.data_pointer = from.data;
    from.data = nullptr;
    freeblock(data);
    if (shape) freeblock(shape);
    pollsignals();
    abandonsentence();
}

// Releases what the carrying left in the source block.
inline void closesource(elementsource& from) {
    if (!from.data) return;
    if (lastreference(from.data)) {
        if (from.carried < from.count) dereferencedataelems(from.data, from.count);
        freeblock(from.data);
    }
    from.data = nullptr;
}

// A block of `size` elements that begins with the first min(size, count)
// elements of the source, the rest zeroed; the source is used up. An owned
// block is cut or grown in place; growth leaves room for more, so that
// repeated growth does not copy each time.
inline element* refit(elementsource& from, uint32_t size) {
    uint32_t kept = size < from.count ? size : from.count;
    if (!from.owned) {
        element* block = newelements(size);
        carry(block, from, 0, kept);
        closesource(from);
        return block;
    }
    if (kept < from.count) dereferencedataelems(from.data + kept, from.count - kept);
    size_t bytes = size_t{size} * sizeof(element);
    size_t room = header_of(from.data)->length;
    element* block = from.data;
    if (bytes < room && size < from.count)
        block = static_cast<element*>(Reallocate(block, bytes));
    else if (bytes > room)
        block = static_cast<element*>(Reallocate(block, bytes + bytes / 2));
    std::memset(static_cast<void*>(block + kept), 0, (size - kept) * sizeof(element));
    from.data = nullptr;
    return block;
}

inline int64_t axis(const space& s, int32_t k) { return s.shape_pointer[k].value.integer; }

// A character scalar.
inline space makecharacter(unsigned char c) {
    space s{};
    s.flags = ISSCALAR | HASASCII;
    s.elements = 1;
    s.data_pointer = newelements(1);
    s.data_pointer[0].kind = ASCII;
    s.data_pointer[0].value.ascii = c;
    return s;
}
