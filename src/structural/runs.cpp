// The runs of EACH and MASK and what their results give.
#include "structural/runs.h"

#include <algorithm>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/handlers.h"
#include "tavrin/machine.h"
#include "tavrin/refderef.h"

namespace {

element holding(space* holder) {
    element e{};
    e.kind = SUBARRAY;
    e.value.subarray = holder;
    return e;
}

// A run that left nothing gives an empty vector.
element nothing(gathering& g) {
    space empty = emptyvector();
    empty.depth = 0;
    space* holder = holderfor(empty);
    g.flags |= STRUCTURED | ISSTRUCTURE | (empty.flags & ~SHAPEBITS);
    g.depth = std::max<int16_t>(g.depth, 1);
    return holding(holder);
}

// An array on top goes into a holder of its own.
element array(space* top, gathering& g) {
    space* holder = newholder();
    *holder = *top;
    *top = space{};
    g.flags |= STRUCTURED | ISSTRUCTURE | (holder->flags & ~SHAPEBITS);
    g.depth = std::max<int16_t>(g.depth, static_cast<int16_t>(holder->depth + 1));
    return holding(holder);
}

// A scalar on top gives its element with what the element owns.
element scalar(space* top, gathering& g) {
    element e = top->data_pointer[0];
    if (blockcount(top->data_pointer) != 1) referencedataelems(&e, 1);
    dropblock(top->data_pointer);
    drop(top->shape_pointer);
    g.flags |= top->flags & ~SHAPEBITS;
    // an enclosed array is as deep inside the result as it was on top
    if (e.kind == SUBARRAY) g.depth = std::max(g.depth, top->depth);
    *top = space{};
    return e;
}

element take(space* top, space* slot, gathering& g, space* cell) {
    if (top < slot) return nothing(g);
    if (top->rank < 0) {
        // a cell is no value: it goes when the stack is cut back
        exception(994, &sp, cell);
        unwind(-1);
    }
    if (top->rank > 0 || !top->data_pointer) return array(top, g);
    return scalar(top, g);
}

}  // namespace

space valueof(const element& e) {
    space s{};
    if (e.kind == SUBARRAY) {
        s = *e.value.subarray;
        referencepoint(&s);
        return s;
    }
    s.flags = ISSCALAR | (e.kind == FILEKIND ? HASFILE : kindbit(e.kind));
    s.elements = 1;
    s.data_pointer = newelements(1);
    s.data_pointer[0] = e;
    referencedataelems(s.data_pointer, 1);
    return s;
}

element runon(const functionruns& runs, space*& slot, gathering& g) {
    space* top = runonce(runs.caller, runs.function, runs.entered, runs.level, runs.cell);
    // what the run handed off is complete before it is moved
    wait_for_coprocessors();
    element e = take(top, slot, g, runs.cell);
    if (top >= slot) slot = top;
    sp = slot - 1;
    return e;
}

uint32_t resultflags(uint32_t source, const gathering& g, uint32_t elements) {
    return (source & ~(COMPLEXED | KINDBITS | HASFILE)) | complexedrule(g.flags, elements);
}

void dropfrom(space* from) {
    while (sp >= from) popvalue();
}

void droppartial(element* block, uint32_t filled) {
    dereferencedataelems(block, filled);
    dropblock(block);
}
