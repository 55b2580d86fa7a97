// The shape and nesting instructions: RAVEL, ENCLOSE, DISCLOSE, FIRST,
// REST, SHAPE, RANK and DEPTH. Each works on the top value in its slot.
#include "elements.h"
#include "tavrin/coprocessor.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/support.h"

namespace {

// Second codes.
constexpr uint16_t ATOM = 14;
constexpr uint16_t FIRSTELEMENT = FIRST;
constexpr uint16_t REDUCINGREST = REDUCE;

// The bits that describe a value's shape and elements, which a result
// built from other elements replaces.
constexpr uint32_t DESCRIPTIVE = SHAPEBITS | KINDBITS | COMPLEXED | STRUCTURED | ISSTRUCTURE | HASFILE;

void markstructure(space& s) {
    if (s.flags & STRUCTURED) s.flags |= ISSTRUCTURE;
    else s.flags &= ~ISSTRUCTURE;
}

// Replaces the top by a value the caller built.
void replacetop(const space& result) {
    dereferencepoint(sp);
    *sp = result;
}

}  // namespace

// ------------------------------------------------------------------ RAVEL
flow ravel_instruction(activation&, space*) {
    space& v = *sp;
    if (v.rank == 1 || v.rank < 0) return NEXT;
    uint32_t n = elementcount(v);
    element* shape = newshape(1);
    shape[0].value.integer = n;
    drop(v.shape_pointer);
    v.shape_pointer = shape;
    v.rank = 1;
    v.flags = (v.flags & ~SHAPEBITS) | shapeflags(1, n);
    v.depth = heldepth(v);
    return NEXT;
}

// ---------------------------------------------------------------- ENCLOSE
// The holder takes the operand's descriptor with its references.
flow enclose_instruction(activation&, space* cell) {
    // the holder hides the operand's flag word from a pending join
    wait_for_coprocessors();
    bool atom = cell->second == ATOM;
    if (!atom && (sp->flags & ISSCALAR)) return NEXT;
    if (fullydeep(*sp)) return errorexit(TOODEEP, cell);
    element* shape = newshape(1);
    shape[0].value.integer = 1;
    element* data = newelements(1);
    space* holder = newholder();
    *holder = *sp;
    data[0].kind = SUBARRAY;
    data[0].value.subarray = holder;
    space result{};
    result.rank = 1;
    result.flags = (atom ? ISSCALAR : ISVECTOR | ISONEELEMENT) | STRUCTURED | ISSTRUCTURE;
    result.shape_pointer = shape;
    result.elements = 1;
    result.data_pointer = data;
    result.depth = heldepth(result);
    *sp = result;
    return NEXT;
}

// --------------------------------------------------------------- DISCLOSE
flow disclose_instruction(activation&, space* cell) {
    space& v = *sp;
    if (v.rank < 0 || !(v.flags & STRUCTURED) || !v.data_pointer) return NEXT;
    if (elementcount(v) > 1) return errorexit(973, cell);
    if (v.data_pointer[0].kind != SUBARRAY) return NEXT;
    elementsource from = opensource(v);
    space inner = unwrap(from, 0);
    closesource(from);
    drop(v.shape_pointer);
    v = inner;
    return NEXT;
}

// ------------------------------------------------------------------ FIRST
namespace {

// The blank for characters, else 0.
flow firstofempty(space& v) {
    replacetop((v.flags & HASASCII) ? makecharacter(' ') : makeinteger(0));
    return NEXT;
}

// The scalar of the first element; with `disclose` a subarray gives the
// value it holds.
flow firstscalar(space& v, space* cell, bool disclose) {
    uint32_t kind = v.data_pointer[0].kind;
    if (!copyablekinds(v.data_pointer, 1)) return errorexit(994, cell);
    elementsource from = opensource(v);
    if (disclose && kind == SUBARRAY) {
        space inner = unwrap(from, 0);
        closesource(from);
        drop(v.shape_pointer);
        v = inner;
        return NEXT;
    }
    v.data_pointer = refit(from, 1);
    drop(v.shape_pointer);
    v.shape_pointer = nullptr;
    v.rank = 0;
    v.elements = 1;
    v.flags = (v.flags & ~DESCRIPTIVE) | ISSCALAR |
              elementflag(kind) | (kind == SUBARRAY ? ISSTRUCTURE : 0u);
    v.depth = heldepth(v);
    return NEXT;
}

// The first major cell: the first count / (last axis) elements.
flow firstcell(space& v, space* cell) {
    int32_t rank = v.rank - 1;
    uint32_t n = static_cast<uint32_t>(v.elements / axis(v, rank));
    if (!copyablekinds(v.data_pointer, n)) return errorexit(994, cell);
    element* shape = newshape(rank);
    for (int32_t k = 0; k < rank; k++) shape[k].value.integer = axis(v, k);
    elementsource from = opensource(v);
    if (!from.owned) operations += n;
    v.data_pointer = refit(from, n);
    drop(v.shape_pointer);
    v.shape_pointer = shape;
    v.rank = rank;
    v.elements = n;
    finishvalue(v);
    markstructure(v);
    return NEXT;
}

}  // namespace

flow first_instruction(activation&, space* cell) {
    space& v = *sp;
    if (v.rank < 0) return errorexit(994, cell);
    if (v.flags & ISSCALAR) return NEXT;
    if (!v.data_pointer) return firstofempty(v);
    if (cell->second == FIRSTELEMENT) return firstscalar(v, cell, true);
    if (v.rank == 1) return firstscalar(v, cell, false);
    return firstcell(v, cell);
}

// ------------------------------------------------------------------- REST
namespace {

// An empty value of that rank; characters stay characters. The operand's
// axes are kept when asked, the last one less the cell it drops (it has none
// to drop at 0); else every axis is 0.
void restempty(space& v, int32_t rank, bool keepaxes) {
    element* shape = newshape(rank);
    if (keepaxes && rank > 0) {
        for (int32_t k = 0; k < rank; k++) shape[k].value.integer = axis(v, k);
        int64_t& last = shape[rank - 1].value.integer;
        if (last > 0) last -= 1;
    }
    elementsource from = opensource(v);
    closesource(from);
    drop(v.shape_pointer);
    v.shape_pointer = shape;
    v.rank = rank;
    v.elements = 0;
    uint32_t shapeclass = rank == 1 ? ISVECTOR : rank > 1 ? ISARRAY : 0u;
    v.flags = (v.flags & ~DESCRIPTIVE) | ISEMPTY | shapeclass | (v.flags & HASASCII);
    v.depth = rank == 0 ? 0 : 1;
}

// The shape less one on the last axis, or without the last axis when
// `removed`; an owned shape block is changed in place.
void restshape(space& v, bool removed) {
    int32_t last = v.rank - 1;
    if (removed) {
        element* shape = last > 0 ? newshape(last) : nullptr;
        for (int32_t k = 0; k < last; k++) shape[k].value.integer = axis(v, k);
        drop(v.shape_pointer);
        v.shape_pointer = shape;
        v.rank = last;
        return;
    }
    if (blockcount(v.shape_pointer) != 1) {
        element* shape = newshape(v.rank);
        for (int32_t k = 0; k < v.rank; k++) shape[k].value.integer = axis(v, k);
        drop(v.shape_pointer);
        v.shape_pointer = shape;
    }
    v.shape_pointer[last].value.integer -= 1;
}

}  // namespace

flow rest_instruction(activation&, space* cell) {
    space& v = *sp;
    if (v.rank < 0) return errorexit(994, cell);
    bool reducing = cell->second == REDUCINGREST;
    uint32_t count = elementcount(v);
    int64_t last = v.rank > 0 ? axis(v, v.rank - 1) : 1;
    if (count <= 1 || last <= 1 || !v.data_pointer) {
        restempty(v, reducing ? 1 : v.rank, !reducing);
        return NEXT;
    }
    uint32_t cellsize = static_cast<uint32_t>(count / last);
    uint32_t n = count - cellsize;
    if (!copyablekinds(v.data_pointer + cellsize, n)) return errorexit(994, cell);
    element* data = newelements(n);
    elementsource from = opensource(v);  // counted while the value has all its axes
    try {
        restshape(v, reducing && last == 2);
    } catch (...) {
        v.data_pointer = from.data;
        freeblock(data);
        throw;
    }
    carry(data, from, cellsize, n);
    closesource(from);
    v.data_pointer = data;
    v.elements = n;
    finishvalue(v);
    markstructure(v);
    operations += n;
    return NEXT;
}

// ------------------------------------------------------------------ SHAPE
namespace {

// The name of a global address as characters.
flow addressname(space& v) {
    uint32_t n = static_cast<uint32_t>(stringlength(v.text));
    space name = newvector(n);
    for (uint32_t i = 0; i < n; i++) {
        name.data_pointer[i].kind = ASCII;
        name.data_pointer[i].value.ascii = static_cast<unsigned char>(v.text[i]);
    }
    finishvalue(name);
    if (n == 0) name.flags |= HASASCII;
    replacetop(name);
    operations += n;
    return NEXT;
}

}  // namespace

flow shape_instruction(activation&, space* cell) {
    // the operand's data block goes, and a pending job may still write it
    wait_for_coprocessors();
    space& v = *sp;
    if (v.rank == RANK_ADDRESS && !(v.flags & ISLOCAL) && v.text) return addressname(v);
    if (v.rank < 0) return errorexit(994, cell);
    if (v.rank == 0) {
        replacetop(emptyvector());
        return NEXT;
    }
    element* shape = newshape(1);
    shape[0].value.integer = v.rank;
    elementsource from = opensource(v);
    closesource(from);
    v.data_pointer = v.shape_pointer;
    v.shape_pointer = shape;
    v.elements = static_cast<uint32_t>(v.rank);
    v.flags = ISVECTOR | HASINTEGER | (v.rank == 1 ? ISONEELEMENT : 0u);
    v.rank = 1;
    v.depth = 1;
    return NEXT;
}

// ------------------------------------------------------------ RANK, DEPTH
flow rank_instruction(activation&, space*) {
    // the operand's data block goes, and a pending job may still write it
    wait_for_coprocessors();
    replacetop(makeinteger(sp->rank));
    return NEXT;
}

flow depth_instruction(activation&, space*) {
    // an enclosed literal's depth field is 0, which marks it; its levels are
    // what it nests
    replacetop(makeinteger(levels(*sp)));
    return NEXT;
}
