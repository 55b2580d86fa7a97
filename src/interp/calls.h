// Calls of user functions and the runs of nested activations, shared by the
// instruction groups that start them.
//
// An instruction that runs a function and fails leaves the stack as it was
// before it: a refusal before the run changes nothing, and a run that ends
// the sentence (an unwind) or that the instruction refuses afterwards gives
// back every value the instruction could change, its operands and the
// function among them, and drops what the run made. An error inside that
// ends only the function's activation is no failure of the call. That is
// the stack a failure leaves the user; where it ends only a run that a
// caller goes on from, the activation's error exit hands that caller the
// stack without the instruction's operands (handover, machine.cpp). Other
// groups: DO calls executetop; DIP and DEEP lay out their call with the
// pieces below; any handler that starts a nested activation of its own
// (READ, EACH, MASK, ...) asks nestingroom first and gives up with ERROREXIT
// when it says no.
#pragma once

#include <cstring>
#include <vector>

#include "tavrin/handlers.h"

enum callmode : int {
    ENTERTABLE,  // the function's local table is entered for its run
    OWNSCOPE,    // the function runs in the caller's scope (DIP, DEEP)
};

// Calls the FUNCTION value on top of the stack, an operand of the
// instruction: it is taken off, its arguments and local slots are laid
// out, its body runs one level deeper, and its results replace the
// arguments and the local slots. A refused call (994, 800, 806) leaves the
// function on top.
flow callfunction(activation& caller, space* cell);
// The same for a function that its name pushed: it goes with a refused or
// failed call, which leaves the arguments as they were.
flow callnamed(activation& caller, space* cell);

// The nearest mark (a MARK cell's copy on the stack) from `from` down to
// the activation's base, or none.
space* nearestmark(const activation& act, space* from);

// The values from `from` up to the top as they were. The top `taken` of
// them are taken off the stack into it; on the others it holds references
// of its own.
struct keptstack {
    space* from;
    uint32_t count;
    space few[4];             // the values, when they fit
    std::vector<space> more;  // else
    space* values() { return more.empty() ? few : more.data(); }
};
keptstack keepstack(space* from, uint32_t taken);
// The values from `from` up go and the kept ones are back in their slots.
void giveback(keptstack& kept);
// The kept values are let go: the run succeeded.
void forget(keptstack& kept);
// What run() gives; where it unwinds the kept stack goes back first.
template <class Run> auto runkept(keptstack& kept, Run run) {
    try {
        return run();
    } catch (...) {
        giveback(kept);
        throw;
    }
}

// A call of the function with its arguments' top at `top`: refused with 994
// (no nesting room), 800 (too few values) or 806 (no room for the local
// slots); the lowest slot it may change (its first argument, the caller's
// base for a NEADIC function); and the call itself, once the function is
// off the stack.
flow refusecall(activation& caller, const space& function, space* top, space* cell);
space* callreach(const activation& caller, const space& function, space* top);
void runcall(activation& caller, const space& function, callmode mode);

// EXECUTE of the top: a FUNCTION value is called; a scalar or vector of
// ascii characters is translated and run sentence by sentence, one level
// deeper, on the same stack; anything else is 995.
flow executetop(activation& act, space* cell);

// A local slot that nothing has been stored in yet: a VARIABLE cell with
// flag word 0, no name and no value.
space placeholder();
inline bool isplaceholder(const space& slot) { return slot.rank == RANK_VARIABLE; }

// Where a call's activation lives: its first local slot and its base.
struct frame {
    space* locals;
    space* base;
};

// The arguments move up over the local slots, which start as placeholders.
// A NEADIC function works on the caller's whole region.
inline frame placearguments(const activation& caller, const space& function) {
    if (function.arguments < 0) return {caller.base, caller.base};
    space* first = sp - function.arguments + 1;
    uint16_t m = function.locals;
    if (m > 0) {
        std::memmove(static_cast<void*>(first + m), first,
                     static_cast<size_t>(function.arguments) * sizeof(space));
        for (uint16_t i = 0; i < m; i++) first[i] = placeholder();
        sp += m;
    }
    return {first, first + m};
}

// However the function's activation ended, its local slots go and its
// values move down over them, keeping their order.
void droplocals(const frame& f);
inline void removelocals(const frame& f) {
    if (f.locals != f.base) droplocals(f);
}

// The runs of EACH and MASK: the function's local table, entered once, and
// the activation that every run starts afresh.
struct functionrun {
    scope* entered;
    activation run;
};

// Whether the activation may start one more nested below it; when it may
// not (too deep, or too little of the C++ stack left), 994 has been
// reported with the cell and the activation ends at the nesting limit.
bool nestingroom(activation& act, space* cell);
