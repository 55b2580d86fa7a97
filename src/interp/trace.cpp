// TRACE, STEP and RUN, and the hooks that show each cell before it runs
// and stop at the Inspect prompt.
#include <cstdio>
#include <vector>

#include "tavrin/exception.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/input.h"
#include "tavrin/instructions.h"
#include "tavrin/machine.h"
#include "tavrin/printer.h"
#include "tavrin/refderef.h"

unsigned char Trace = 0;
unsigned char Step = 0;
unsigned char inspecting = 0;

// ------------------------------------------------------------ switches
static bool globalform(const space* cell) { return cell->second == 94; }

flow trace_instruction(activation& act, space* cell) {
    if (globalform(cell)) Trace = 1;
    act.trace = true;
    stepping = 1;
    return NEXT;
}

flow step_instruction(activation& act, space* cell) {
    if (globalform(cell)) Trace = Step = 1;
    act.trace = act.step = true;
    stepping = 1;
    return NEXT;
}

flow run_instruction(activation& act, space* cell) {
    if (globalform(cell)) Trace = Step = 0;
    act.trace = act.step = false;
    stepping = 0;
    return NEXT;
}

// ---------------------------------------------------------- trace hook
static void showcell(const space* cell) {
    if (cell->rank == RANK_SCALAR) {
        dump(stdout, ":\t . SCALAR:\t\t", *cell);
    } else if (cell->rank == RANK_FUNCTION) {
        dump(stdout, ":\t . FUNCTION:\t\t", *cell);
    } else if (cell->rank < 0) {
        dump(stdout, ":\t", *cell);
    } else {
        printout(stdout, ":\t . SPACE:\t\t", PRECISE, *cell);
    }
}

static bool readsinput(const space* cell) {
    return cell->rank == RANK_OPERATOR && (cell->opcode == INPUT || cell->opcode == QUOTEDIN);
}

static void tracehook(const activation& act, const space* cell) {
    printf("\nTrace (%2d:%3ld)", static_cast<int>(act.level), static_cast<long>(act.pc));
    if (!act.step) printf(" [%2ld]", present(act));
    showcell(cell);
    if (readsinput(cell)) fputs("\n-> ", stdout);
    fflush(stdout);
}

// ----------------------------------------------------------- step hook
// Runs one translated line as a sentence of its own on the activation's
// region. ENDPROCESS in it must end only the inspection.
static void runline(activation& act, std::vector<space>& area) {
    unsigned char outer = inspecting;
    inspecting = 1;
    try {
        sp = machine(area.data(), act.names, act.locals, act.base, sp, act.quads, 0, act.slot);
    } catch (...) {
        inspecting = outer;
        throw;
    }
    inspecting = outer;
}

// Prompts until a line ends the inspection: a bare newline, ENDPROCESS,
// RUN or BREAK, or the end of input. Every prompt has its own area, so a
// prompt reached from a line typed at another prompt does not overwrite the
// outer line's cells.
static void stephook(activation& act) {
    if (endprocess || !stepping) {
        endprocess = 0;
        return;
    }
    std::vector<space> area(AREACELLS);
    for (;;) {
        printf("\nInspect [%ld]: ", present(act));
        fflush(stdout);
        translationsignals();
        int cells = fill(area.data(), act.names, act.quads, stdin, nullptr, 2);
        executionsignals();
        readon();
        if (!stepping) {
            releasearea(area.data());
            return;
        }
        stepping = 0;
        if (cells > 0) {
            try {
                runline(act, area);
            } catch (...) {
                stepping = 1;
                releasearea(area.data());
                throw;
            }
        }
        stepping = 1;
        releasearea(area.data());
        if (endprocess) {
            endprocess = 0;
            return;
        }
    }
}

void tracehooks(activation& act, space* cell) {
    if ((act.trace || Trace) && stepping) tracehook(act, cell);
    if (act.step || Step) stephook(act);
}
