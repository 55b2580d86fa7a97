// The instructions that the interpreter answers for other subsystems, and
// the codes it refuses.
#include "tavrin/coprocessor.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/reduction.h"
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

// The instructions below read or rewrite their operands, so a pending job
// is joined first.

// A simple value is raveled; a nested one gives up its leaves.
flow enlist_instruction(activation& act, space* cell) {
    wait_for_coprocessors();
    if (!(sp->flags & STRUCTURED)) return ravel_instruction(act, cell);
    enlist(&sp, cell);
    return NEXT;
}

// Cells are compared by EXACT MATCH alone.
flow match_instruction(activation&, space* cell) {
    wait_for_coprocessors();
    if ((sp->rank < 0 || sp[-1].rank < 0) && cell->second != EXACT) return errorexit(994, cell);
    matchvalues(&sp, cell);
    return NEXT;
}

// Those of them that need nothing more of the interpreter.
template <void (*WORD)(space**, space*, space*)> static flow joined(activation& act, space* cell) {
    wait_for_coprocessors();
    WORD(&sp, cell, act.quads);
    return NEXT;
}

flow enascii_instruction(activation& act, space* cell) { return joined<enascii>(act, cell); }
flow deascii_instruction(activation& act, space* cell) { return joined<deascii>(act, cell); }
flow encapsulate_instruction(activation& act, space* cell) { return joined<encapsulate>(act, cell); }
flow decapsulate_instruction(activation& act, space* cell) { return joined<decapsulate>(act, cell); }

flow group_instruction(activation&, space* cell) { group(&sp, cell); }

// A word written with one operand (SIN, SQRT) has put its function code on
// top: the value to reduce lies below it, and the code goes first.
flow reduce_instruction(activation& act, space* cell) {
    if (hiddencodeontop(act)) {
        if (present(act) < 2) return errorexit(800, cell);
        popvalue();
        reducewithoutfold(&sp, cell);
    } else if (cell->opcode == REDUCE)
        reduce(&sp, cell, act.quads);
    else
        reducelastaxis(&sp, cell, act.quads);
    return NEXT;
}
