// The stack instructions: they move, count, group and drop whole values of
// the activation's region without looking inside them.
#include <utility>

#include "calls.h"
#include "elements.h"
#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"

// A mark is a copy of a MARK cell standing on the stack.
static bool ismark(const space* s) { return s->rank == RANK_OPERATOR && s->opcode == MARK; }

space* nearestmark(const activation& act, space* from) {
    for (space* s = from; s >= act.base; s--)
        if (ismark(s)) return s;
    return nullptr;
}

// The first value above the nearest mark, or the base without one.
static space* abovemark(const activation& act) {
    space* mark = nearestmark(act, sp);
    return mark ? mark + 1 : act.base;
}

static flow pushcount(space* cell, long count) {
    if (stackfull()) return errorexit(806, cell);
    push(makeinteger(count));
    return NEXT;
}

flow clear_instruction(activation& act, space*) {
    while (sp >= act.base) popvalue();
    return NEXT;
}

flow discard_instruction(activation& act, space*) {
    if (present(act) >= 1) popvalue();
    return NEXT;
}

flow right_instruction(activation& act, space*) {
    if (present(act) < 2) return NEXT;
    dereferencepoint(sp - 1);
    sp[-1] = *sp;
    *sp = space{};
    sp--;
    return NEXT;
}

flow swap_instruction(activation& act, space*) {
    if (present(act) >= 2) std::swap(sp[0], sp[-1]);
    return NEXT;
}

flow duplicate_instruction(activation&, space* cell) {
    if (stackfull()) return errorexit(806, cell);
    push(*sp);
    referencepoint(sp);
    return NEXT;
}

flow mark_instruction(activation&, space* cell) {
    if (stackfull()) return errorexit(806, cell);
    push(*cell);
    sp->flags &= ~(CONDITIONAL | YES);  // a translator mark, not the mark's own
    referencepoint(sp);
    return NEXT;
}

flow countstack_instruction(activation& act, space* cell) { return pushcount(cell, present(act)); }

flow counttomark_instruction(activation& act, space* cell) {
    return pushcount(cell, sp + 1 - abovemark(act));
}

flow cleartomark_instruction(activation& act, space*) {
    while (sp >= act.base && !ismark(sp)) popvalue();
    return NEXT;
}

// ------------------------------------------------------------- COLLECT
// A scalar gives its element; anything else (arrays, cells, a value
// without data) goes into a subarray.
static bool givesitselement(const space& v) { return v.rank == 0 && v.data_pointer; }

// The vector of the n values from first up, with a holder ready for each
// value that will be wrapped. Nothing on the stack has changed yet, so
// running out of storage leaves it as it was.
static space collectedvector(const space* first, uint32_t n) {
    space result = newvector(n);
    try {
        for (uint32_t i = 0; i < n; i++)
            if (!givesitselement(first[i])) result.data_pointer[i].value.subarray = newholder();
    } catch (const unwinding&) {
        for (uint32_t i = 0; i < n; i++) drop(result.data_pointer[i].value.subarray);
        dereferencepoint(&result);
        throw;
    }
    return result;
}

// Moves the n values from first up into the vector's elements: a scalar's
// element with what it owns (copied when its block is shared), any other
// value's descriptor into its holder.
static void fillcollected(space& result, space* first, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) {
        space& v = first[i];
        element& e = result.data_pointer[i];
        if (givesitselement(v)) {
            elementsource from = opensource(v);
            carry(&e, from, 0, 1);
            closesource(from);
            dereferencepoint(&v);
        } else {
            *e.value.subarray = v;
            e.kind = SUBARRAY;
        }
        v = space{};
    }
    result.flags = ISVECTOR | complexedrule(contentflags(result.data_pointer, n), n, NESTEDKINDS);
    result.depth = heldepth(result);
}

flow collect_instruction(activation& act, space* cell) {
    space* mark = nearestmark(act, sp);
    if (!mark && cell->second == MARK) return errorexit(201, cell);
    space* first = mark ? mark + 1 : act.base;
    auto n = static_cast<uint32_t>(sp + 1 - first);
    if (!mark && n <= 1) {
        if (n == 1) return NEXT;
        if (stackfull()) return errorexit(806, cell);
        push(emptyvector());
        return NEXT;
    }
    if (n >= 2)
        for (const space* v = first; v <= sp; v++)
            if (!givesitselement(*v) && fullydeep(*v)) return errorexit(TOODEEP, cell);
    space result = n == 0 ? emptyvector() : n == 1 ? *first : collectedvector(first, n);
    if (n >= 2) fillcollected(result, first, n);
    if (n == 1) *first = space{};
    space* slot = mark ? mark : first;
    if (mark) dereferencepoint(mark);
    *slot = result;
    sp = slot;
    return NEXT;
}

// ---------------------------------------------------------- DIP and DEEP
// The function on top runs on the values below the one under it, in the
// caller's scope; that value is set aside meanwhile and put back on top.
// A refused call (not a function, too few arguments, no room for the local
// slots), a call that an error inside unwinds and results that leave no
// room for the value set aside leave the stack as it was.
flow dip_instruction(activation& act, space* cell) {
    wait_for_coprocessors();  // a pending job completes the flags of the slot it names
    if (sp->rank != RANK_FUNCTION) return errorexit(995, cell);
    space* top = sp - 2;
    if (refusecall(act, *sp, top, cell) != NEXT) return ERROREXIT;
    keptstack kept = keepstack(std::min(callreach(act, *sp, top), top + 1), 2);
    space* aside = kept.values() + kept.count - 2;
    runkept(kept, [&] { runcall(act, aside[1], OWNSCOPE); });
    if (stackfull()) {
        giveback(kept);
        return errorexit(806, cell);
    }
    push(*aside);
    *aside = space{};
    forget(kept);
    return NEXT;
}
