// The instructions that the interpreter answers for other subsystems, and
// the codes it refuses.
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/structural.h"

flow position_instruction(activation&, space* cell) { return errorexit(994, cell); }

flow interval_instruction(activation& act, space* cell) {
    interval(&sp, cell, act.quads);
    return NEXT;
}

// The data below the top takes the shape on top; `reshape` reports its own
// errors and leaves both values.
flow reshape_instruction(activation&, space* cell) {
    if (reshape(sp - 1, sp, cell) != 0) return ERROREXIT;
    *sp = space{};  // the result took what the shape held
    sp--;
    operations += sp->elements;
    return NEXT;
}
