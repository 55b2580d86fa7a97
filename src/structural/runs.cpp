// The runs of EACH and MASK and what their results give.
#include "runs.h"

#include <algorithm>
#include <utility>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/machinelink.h"
#include "tavrin/refderef.h"

namespace {

// A value on top goes into a holder of its own.
void held(space* top, gathering& gathered, element& out) {
    space* holder = holderfor(*top);
    out = element{};
    out.kind = SUBARRAY;
    out.value.subarray = holder;
    *top = space{};
    gathered.produced |= STRUCTURED;
    // a cell's depth field holds no depth
    if (holder->rank >= 0) gathered.deepest = std::max<int16_t>(gathered.deepest, levels(*holder));
}

bool simplescalar(const space& s) {
    return s.rank == 0 && s.data_pointer && s.data_pointer[0].kind != SUBARRAY;
}

// What the run left goes into the result's element `out`.
void gather(space* top, space* slot, gathering& gathered, bool enclosed, space* cell, element** spare,
            element& out) {
    if (top < slot) {
        space empty = emptyvector();
        held(&empty, gathered, out);
        return;
    }
    gathered.passed |= top->flags & ~(SHAPEBITS | PRODUCEDBITS | ISSTRUCTURE);
    if (simplescalar(*top) && !enclosed) {
        giveupelement(*top, out, spare);
        gathered.produced |= elementflag(out.kind);
        return;
    }
    // a cell is no value: it goes when the stack is cut back
    if (top->rank < 0) refuse(994, &sp, cell);
    if (fullydeep(*top)) refuse(TOODEEP, &sp, cell);
    held(top, gathered, out);
}

// A subarray that holds a simple scalar, as ATOM makes one.
bool enclosedscalar(const element& e) {
    return e.kind == SUBARRAY && simplescalar(*e.value.subarray);
}

// The value for an element, written into its slot in line in the loop of
// every element.
[[gnu::always_inline]] inline void givevalue(space& s, const element& e, element** spare) {
    if (e.kind == SUBARRAY) {
        s = *e.value.subarray;
        referencepoint(&s);
        return;
    }
    uint32_t flags = ISSCALAR | elementflag(e.kind);
    element* data = spare && *spare ? std::exchange(*spare, nullptr) : newelementsraw(1);
    data[0] = e;
    if (ownsblocks(e)) referencedataelems(data, 1);
    s = space{};
    s.flags = flags;
    s.elements = 1;
    s.data_pointer = data;
}

[[gnu::always_inline]] inline void runvalue(const functionruns& runs, space*& slot, gathering& gathered,
                                           bool enclosed, element** spare, element& out) {
    space* top = themachine.runonce(runs.caller, runs.function, runs.run, runs.cell);
    // what the run handed off is complete before it is moved
    wait_for_coprocessors();
    gather(top, slot, gathered, enclosed, runs.cell, spare, out);
    if (top >= slot) slot = top;
    sp = slot - 1;
}

}  // namespace

space valueof(const element& e) {
    space s;
    givevalue(s, e, nullptr);
    return s;
}

element runon(const functionruns& runs, space*& slot, gathering& gathered, bool enclosed) {
    element e;
    runvalue(runs, slot, gathered, enclosed, nullptr, e);
    return e;
}

void runelements(const functionruns& runs, const element* given, uint32_t n, element* block,
                 uint32_t& filled, space*& slot, gathering& gathered) {
    // in registers for the loop, written back however it ends
    uint32_t k = filled;
    gathering flags = gathered;
    space* at = slot;
    element* spare = nullptr;  // the block of the last run's scalar, for the next element
    try {
        for (; k < n; k++) {
            const element& e = given[k];
            bool enclosed = enclosedscalar(e);
            givevalue(*at, e, &spare);
            sp = at;
            runvalue(runs, at, flags, enclosed, &spare, block[k]);
        }
    } catch (...) {
        if (spare) freeblock(spare);
        filled = k, slot = at, gathered = flags;
        throw;
    }
    if (spare) freeblock(spare);
    filled = k, slot = at, gathered = flags;
}

// A value that holds no subarray has the shape flags of its rank: an atom
// whose run gave a simple scalar is a one-element vector.
void finishresult(space& result, const space& source, const gathering& gathered, uint32_t elements) {
    uint32_t produced = complexedrule(gathered.produced, elements);
    bool structured = produced & STRUCTURED;
    uint32_t shape = structured ? source.flags & SHAPEBITS : shapeflags(result.rank, elements);
    uint32_t kept = source.flags & ~(SHAPEBITS | PRODUCEDBITS | ISSTRUCTURE);
    result.flags = kept | gathered.passed | shape | produced | (structured ? uint32_t{ISSTRUCTURE} : 0);
    auto deepest = static_cast<uint32_t>(gathered.deepest);
    result.depth = produceddepth(result.rank, literalscalar(source), produced, deepest);
}

void dropfrom(space* from) {
    while (sp >= from) popvalue();
}

void droppartial(element* block, uint32_t filled) {
    dereferencedataelems(block, filled);
    dropblock(block);
}
