// The runs of EACH and MASK and what their results give.
#include "runs.h"

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/machinelink.h"
#include "tavrin/refderef.h"

namespace {

// A value on top goes into a holder of its own.
element held(space* top) {
    element e{};
    e.kind = SUBARRAY;
    e.value.subarray = holderfor(*top);
    *top = space{};
    return e;
}

// A simple scalar on top gives its element with what the element owns. A
// block that only the top holds goes without the count's exchange, or to
// `spare` when that is asked for and empty.
element scalar(space* top, element** spare) {
    element e = top->data_pointer[0];
    if (blockcount(top->data_pointer) == 1) {
        if (spare && !*spare)
            *spare = top->data_pointer;
        else
            freeblock(top->data_pointer);
    } else {
        referencedataelems(&e, 1);
        dropblock(top->data_pointer);
    }
    drop(top->shape_pointer);
    *top = space{};
    return e;
}

bool simplescalar(const space& s) {
    return s.rank == 0 && s.data_pointer && s.data_pointer[0].kind != SUBARRAY;
}

element take(space* top, space* slot, uint32_t& gathered, bool enclosed, space* cell, element** spare) {
    if (top < slot) {
        space empty = emptyvector();
        return held(&empty);
    }
    if (top->rank < 0) {
        // a cell is no value: it goes when the stack is cut back
        exception(994, &sp, cell);
        unwind(-1);
    }
    gathered |= top->flags & ~(SHAPEBITS | PRODUCEDBITS | ISSTRUCTURE);
    if (simplescalar(*top) && !enclosed) return scalar(top, spare);
    if (fullydeep(*top)) {
        exception(TOODEEP, &sp, cell);
        unwind(-1);
    }
    return held(top);
}

}  // namespace

space valueof(const element& e, element** spare) {
    space s{};
    if (e.kind == SUBARRAY) {
        s = *e.value.subarray;
        referencepoint(&s);
        return s;
    }
    s.flags = ISSCALAR | (e.kind == FILEKIND ? HASFILE : kindbit(e.kind));
    s.elements = 1;
    if (spare && *spare) {
        s.data_pointer = *spare;
        *spare = nullptr;
    } else {
        s.data_pointer = newelementsraw(1);
    }
    s.data_pointer[0] = e;
    if (letsgo(e)) referencedataelems(s.data_pointer, 1);
    return s;
}

bool enclosedscalar(const element& e) {
    return e.kind == SUBARRAY && simplescalar(*e.value.subarray);
}

element runon(const functionruns& runs, space*& slot, uint32_t& gathered, bool enclosed, element** spare) {
    space* top =
        themachine.runonce(runs.caller, runs.function, runs.run, runs.cell);
    // what the run handed off is complete before it is moved
    wait_for_coprocessors();
    element e = take(top, slot, gathered, enclosed, runs.cell, spare);
    if (top >= slot) slot = top;
    sp = slot - 1;
    return e;
}

// A value that holds no subarray has the shape flags of its rank: an atom
// whose run gave a simple scalar is a one-element vector.
void finishresult(space& result, const space& source, uint32_t gathered, uint32_t elements) {
    uint32_t produced = contentflags(result.data_pointer, elements);
    bool structured = produced & STRUCTURED;
    uint32_t shape = structured ? source.flags & SHAPEBITS : shapeflags(result.rank, elements);
    uint32_t kept = source.flags & ~(SHAPEBITS | PRODUCEDBITS | ISSTRUCTURE);
    result.flags = kept | gathered | shape | produced | (structured ? uint32_t{ISSTRUCTURE} : 0);
    auto deepest = static_cast<uint32_t>(arraydepth(result.data_pointer, elements) - 1);
    result.depth = produceddepth(result.rank, literalscalar(source), produced, deepest);
}

void dropfrom(space* from) {
    while (sp >= from) popvalue();
}

void droppartial(element* block, uint32_t filled) {
    dereferencedataelems(block, filled);
    dropblock(block);
}
