// OUTPUT and PRINT, INPUT and QUOTEDIN: the instructions that talk to the
// console.
#include <cstdio>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/input.h"
#include "tavrin/instructions.h"
#include "tavrin/machine.h"
#include "tavrin/printer.h"
#include "tavrin/refderef.h"

// Second code PRINT ends the line; any other leaves it open. OUTPUT keeps
// the value, PRINT pops it.
flow output_instruction(activation&, space* cell) {
    bool newline = cell->second == PRINT;
    if (!(sp->flags & ISEMPTY) || !newline) dump(stdout, "", *sp);
    if (newline) fputs("\n", stdout);
    if (cell->opcode == PRINT) popvalue();
    return NEXT;
}

// Translates one typed line and runs it above the current top, in a region
// of its own; what it leaves stays on the stack.
static void runtypedline(activation& act, space* area) {
    translationsignals();
    int cells = fill(area, act.names, act.quads, stdin, nullptr, 1);
    executionsignals();
    readon();
    if (cells == 0) return;
    machine(area, act.names, sp + 1, sp + 1, sp, act.quads, act.level + 1, act.slot);
    discountnested(act);
}

flow input_instruction(activation& act, space* cell) {
    if (stackfull()) return errorexit(806, cell);
    wait_for_coprocessors();
    space* area = newcode(AREACELLS);
    space* before = sp;
    try {
        runtypedline(act, area);
    } catch (const unwinding&) {
        releasearea(area);
        drop(area);
        throw;
    }
    releasearea(area);
    drop(area);
    if (sp == before) push(emptyvector());
    return NEXT;
}

// Reads one line of standard input, up to a newline or the end of input,
// as a character value: empty, a scalar for one character, else a vector.
flow quotedin_instruction(activation&, space* cell) {
    if (stackfull()) return errorexit(806, cell);
    space line = emptyvector();
    line.flags = ISVECTOR;
    push(line);
    size_t room = 0;  // elements the data block holds
    for (int c; (c = consolebyte()) != EOF && c != '\n';) {
        uint32_t n = sp->elements + 1;
        if (n > room) {  // grown by half again, so a long line is not copied for every character
            room = room + room / 2 + 16;
            sp->data_pointer = static_cast<element*>(Reallocate(sp->data_pointer, room * sizeof(element)));
        }
        element& e = sp->data_pointer[n - 1];
        e = element{};
        e.kind = ASCII;
        e.value.ascii = static_cast<unsigned char>(c);
        sp->elements = n;
        sp->shape_pointer[0].value.integer = n;
    }
    readon();
    if (room > sp->elements)
        sp->data_pointer =
            static_cast<element*>(Reallocate(sp->data_pointer, sp->elements * sizeof(element)));
    sp->flags |= HASASCII;
    if (sp->elements == 0) {
        sp->flags |= ISEMPTY;
    } else if (sp->elements == 1) {
        drop(sp->shape_pointer);
        sp->shape_pointer = nullptr;
        sp->rank = 0;
        sp->flags = (sp->flags & ~ISVECTOR) | ISSCALAR;
        sp->depth = 0;
    }
    return NEXT;
}
