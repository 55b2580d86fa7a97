// Reference counting over spaces, code tables and elements.
//
// Ownership: a space owns one reference on each block it points at
// directly, and a block owns what its contents point at. Copying a space
// therefore takes one reference per direct block (referencepoint), and the
// drop that lets a block go releases its contents:
// - a value owns its shape block and its data block;
// - a FUNCTION cell its text, its code table and its link;
// - the other cells their text, their link (a scope record) and their data:
//   the bound holder of VARIABLE, ADDRESS and LABEL cells (not the stack
//   slot of an ISLOCAL address), the slot block of local cells, the label
//   name of a NOOP, the local table of a FUNCTIONEND (wiped on release);
// - a data block owns, per element: a subarray's holder, an octonion's
//   payload and name, a file's stream, name, reserved block and saved
//   holder, the name of any other element whose attributes have NAMED, and
//   what a cell standing in an element position owns;
// - a holder owns its space; a code table the header's link, its body cells
//   and the terminator's shape block (the cached key); a scope record it
//   pushed its table; a table its entries.
// An element copied from one block into another takes its references with
// referencedataelems. A block shared by several holders is written in place
// only by a holder that finds its count at 1.
//
// A walk that meets an element kind or cell rank it does not know reports
// 991 and unwinds before it has changed any count.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

struct scope;

// One more reference on every block the space points at; nothing for none.
// A value's blocks are its shape (a scalar has none) and its data; the
// other cells go out of line.
void referencecell(space* s);
inline void referencepoint(space* s) {
    if (s && s->rank >= 0) {
        take(s->shape_pointer);
        take(s->data_pointer);
        return;
    }
    referencecell(s);
}
// One reference less on the same blocks; the blocks that this lets go
// release what they own. A freed block's field is cleared.
void dereferencepoint(space* s);
// A new holder that takes the value over; when none can be had, the value
// is let go (and cleared) before the failure goes on.
space* holderfor(space& value);
// The code table of a FUNCTION: its header link, its body cells and the
// terminator's shape block.
void referencefun(space* code);
void dereferencefun(space* code);
// Whether an element of the kind owns what its name slot holds: an
// octonion and a file own what they carry there, a quaternion has no name
// (its components begin in that place), any other element owns its name
// when NAMED. An empty slot owns nothing, and take and drop pass it by. A
// caller that knows the kind passes it as a constant, and the test of the
// kind folds away; one that does not asks about the quaternion only of a
// NAMED element, which few are.
constexpr bool ownsname(uint32_t kind, const element& e) {
    return kind == OCTONION || kind == FILEKIND || ((e.attributes & NAMED) && kind != QUATERNION);
}
inline bool ownsname(const element& e) { return ownsname(e.kind, e); }
// Whether letting go of an element of the kind releases anything: every
// kind but the plain numbers and characters may own blocks, and those their
// name. The one rule of the runtime walks and of the frames' typed loops.
constexpr bool ownsblocks(uint32_t kind, const element& e) {
    return kind < ASCII || kind > QUATERNION || ownsname(kind, e);
}
inline bool ownsblocks(const element& e) { return ownsblocks(e.kind, e); }
// The kinds of element that a value's copies carry, with what they own:
// subarrays, characters, numbers and files. The copies of a file share its
// stream: closing one closes them all, and the last to go closes it.
inline bool copyablekind(uint32_t kind) {
    return (kind >= SUBARRAY && kind <= OCTONION) || kind == FILEKIND;
}
inline bool copyablekinds(const element* data, uint32_t count) {
    for (uint32_t i = 0; i < count; i++)
        if (!copyablekind(data[i].kind)) return false;
    return true;
}
// What count elements own.
void referencedataelems(element* elements, uint32_t count);
void dereferencedataelems(element* elements, uint32_t count);
// A scalar gives up its one element to `out`, with what the element owns,
// and is left empty. A data block that it alone held is freed, or goes to
// *spare when spare asks for one and has none; a shared one is dropped once
// the element has taken its references.
inline void giveupelement(space& scalar, element& out, element** spare = nullptr) {
    out = scalar.data_pointer[0];
    if (blockcount(scalar.data_pointer) == 1) {
        if (spare && !*spare)
            *spare = scalar.data_pointer;
        else
            freeblock(scalar.data_pointer);
    } else {
        referencedataelems(&out, 1);
        dropblock(scalar.data_pointer);
    }
    drop(scalar.shape_pointer);
    scalar = space{};
}

// One reference less on a scope record; a pushed record that goes lets its
// table go, and a table that goes is wiped.
void releasescope(scope* record);

// Lets go of a translated area's cells, up to the cell whose flags are 0,
// and clears them, so that the area can be filled again and a failed
// translation never meets the cells of an earlier sentence.
inline void releasearea(space* cells) {
    for (space* cell = cells; cell->flags; cell++) {
        dereferencepoint(cell);
        *cell = space{};
    }
}
// A private copy of a function's code table (count 1, references taken);
// the caller installs it and drops its reference on the old one.
space* copyfun(space* function);
