// Calls of user functions and the runs of nested activations, shared by the
// instruction groups that start them.
//
// Other groups: DO calls executetop; DIP and DEEP take F off the stack and
// call callvalue with OWNSCOPE; any handler that starts a nested activation
// of its own (READ, EACH, MASK, ...) asks nestingroom first and gives up with
// ERROREXIT when it says no.
#pragma once

#include "tavrin/handlers.h"

enum callmode : int {
    ENTERTABLE,  // the function's local table is entered for its run
    OWNSCOPE,    // the function runs in the caller's scope (DIP, DEEP)
};

// Calls the FUNCTION value on top of the stack: it is taken off, its
// arguments and local slots are laid out, its body runs one level deeper,
// and its results replace the arguments and the local slots. The value is
// released afterwards, also when the call is refused (800, 806, 994).
flow callfunction(activation& caller, space* cell);
// The same for a FUNCTION value the caller has already taken off the
// stack; the caller keeps its reference and releases it.
flow callvalue(activation& caller, const space& function, space* cell, callmode mode);

// EXECUTE of the top: a FUNCTION value is called; a scalar or vector of
// ascii characters is translated and run sentence by sentence, one level
// deeper, on the same stack; anything else is 995.
flow executetop(activation& act, space* cell);

// A local slot that nothing has been stored in yet: a VARIABLE cell with
// flag word 0, no name and no value.
space placeholder();
inline bool isplaceholder(const space& slot) { return slot.rank == RANK_VARIABLE; }

// Whether the activation may start one more nested below it; when it may
// not (too deep, or too little of the C++ stack left), 994 has been
// reported with the cell.
bool nestingroom(const activation& act, space* cell);
