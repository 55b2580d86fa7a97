// The activation record and the opcode handlers that plug into `machine`.
//
// A handler runs one instruction on the activation's region of the value
// stack, whose top is always `sp`. To add an instruction: write its handler
// in the unit of its group, declare it below and name it in the
// instruction's line of the instruction list (tavrin/instructions.def).
// Opcodes whose handler is refused_instruction report 993 and take the
// error exit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/space.h"

struct scope;

// One run of `machine` over a cell list.
struct activation {
    space* code;     // first cell of the list
    size_t pc;       // index of the next cell to run
    scope* names;    // the current scope
    space* locals;   // first local slot (base when there are none)
    space* base;     // lowest stack slot of the activation
    space* quads;
    uint32_t level;  // 0 for a sentence, caller's + 1 when nested
    uint32_t slot;
    int32_t condition;  // -1 until a CHECK of this activation, then 0 or 1
    bool trace;         // local trace and step flags
    bool step;
    // read only where a report reads the clock
    double start = 0;              // wall time at entry
    double instruction_start = 0;  // of the running OPERATOR cell
    double operations_start = 0;   // `operations` when it began
    scope* startnames = nullptr;  // the scope it was started with
    space* function = nullptr;    // header of the running function's code table
    // ROOT, between its RECIPROCAL and its POWER: the right operand as given,
    // the slot it is in and the block its reciprocal went into
    space root{};
    space* rootslot = nullptr;
    const element* rootmade = nullptr;
    space word{};  // the cell that reports a word of two cells (dispatch.cpp)
    // It works on the user's stack: a typed sentence, or a sentence of a
    // file read by one; a failure leaves the user the stack. Any other
    // activation runs for a caller that goes on.
    bool userstack = false;
    space* entrytop = nullptr;  // the top it started with
    // The lowest slot that its instructions, and the runs nested in them,
    // have changed: what lies below was given it and is as it was.
    space* reach = nullptr;
    space* before = nullptr;  // the top when the running instruction began
    // Its error exit came of the nesting limit: an instruction refused to
    // nest deeper, or to push on a full stack, or a word that runs a
    // function again and again (LOOP, REPEAT, EACH, MASK) ended because a
    // run of it ended so.
    bool atlimit = false;
};

// What the per-cell loop does after a cell.
enum flow : int {
    NEXT,       // go on with the next cell
    ERROREXIT,  // an error was reported: take the activation's error exit
    LEAVE,      // end the activation as its END cell does
};

using instruction_handler = flow(activation& act, space* cell);
using handler = instruction_handler*;

// ------------------------------------------------------ shared machinery
// Values in the activation's region.
inline long present(const activation& act) { return static_cast<long>(sp - act.base) + 1; }
// Reports code with the stack top and the cell; the caller returns the result.
flow errorexit(int code, space* cell);
// The current cell is the instruction of a circular or power word and the
// function code that the word wrote before it is on top.
bool hiddencodeontop(const activation& act);
// Lets go, as the activation ends, of the right operand that a ROOT keeps
// until its power has run and of the name that reports a word of two cells.
void letgoroot(activation& act);
// The cell to report for a cell of ROOT or YIELDTO, or for the prefix that
// guards its second cell: a copy named by the whole word with its guards.
// Any other cell reports itself.
space* asword(activation& act, space* cell);
// A guarded cell, an IF_YES or IF_NO prefix or a value or reference that
// prefixes made conditional, takes effect: a CHECK of the activation
// decided, and as every prefix of its chain asks (IF_YES 1, IF_NO 0), so
// never under a chain of both.
bool guardlets(const activation& act, const space& cell);
// What a guarded cell met before any CHECK decided reports: 147 when its last
// prefix is IF_YES, 148 when it is IF_NO.
inline int uncheckedguard(const space& cell) { return guardsof(cell).yes ? 147 : 148; }
// A handler that ran a nested activation calls this afterwards, so that the
// instruction's timing leaves out the nested run.
inline void discountnested(activation& act) {
    if (!opstime) return;
    act.instruction_start += duration;
    act.operations_start = operations;
}
// The pre-dispatch, the handler and the timing of one OPERATOR cell.
flow instruction(activation& act, space* cell);
// Resolves an address value as an ADDRESS cell is resolved, making its
// symbol when its name has none in reach.
void bindaddress(activation& act, space* address);
// Leaves the scopes that CONTEXT entered in the activation (names.cpp).
void leavecontexts(activation& act);


// ------------------------------------------------------------- handlers
instruction_handler
    refused_instruction,  // 993
    silent_instruction,
    monadic_scalar,
    dyadic_scalar,
    noop_instruction;

// Settings (parallel.cpp).
instruction_handler
    parallel_instruction,
    serial_instruction;

// Generators, clock and the end (settings.cpp).
instruction_handler
    seed_instruction,
    randomise_instruction,
    time_instruction,
    sleep_instruction,
    wait_instruction,
    endprocess_instruction;

// Trace and single step (trace.cpp).
extern unsigned char Trace;       // the global forms: every activation traces
extern unsigned char Step;        // ... and stops at the Inspect prompt
extern unsigned char inspecting;  // a line typed at the Inspect prompt runs
instruction_handler
    trace_instruction,
    step_instruction,
    run_instruction;
// Before each cell: the trace line and the Inspect prompt, as switched on.
void tracehooks(activation& act, space* cell);
// Whether a hook is switched on: one test, without a branch for each switch.
inline bool hooked(const activation& act) { return (act.trace | act.step | Trace | Step) != 0; }

// Console (console.cpp).
instruction_handler
    output_instruction,  // OUTPUT and PRINT
    input_instruction,
    quotedin_instruction;

// Shape and nesting (shape.cpp).
instruction_handler
    ravel_instruction,
    enclose_instruction,
    disclose_instruction,
    first_instruction,
    rest_instruction,
    shape_instruction,
    rank_instruction,
    depth_instruction;

// Reordering (reorder.cpp).
instruction_handler
    reverse_instruction,  // MIRROR and REVERSE
    transpose_instruction;

// Catenate, compress and replicate (catenate.cpp).
instruction_handler
    catenate_instruction,
    compress_instruction,  // and COMPRESSLASTAXIS
    replicate_instruction;

// Deal (deal.cpp).
instruction_handler deal_instruction;

// Served by other subsystems, and refused codes (served.cpp).
instruction_handler
    position_instruction,  // 994
    interval_instruction,
    reshape_instruction,
    enlist_instruction,
    match_instruction,
    enascii_instruction,
    deascii_instruction,
    encapsulate_instruction,
    decapsulate_instruction,
    group_instruction,  // 994
    reduce_instruction;

// Stack instructions (stackops.cpp).
instruction_handler
    clear_instruction,
    discard_instruction,
    right_instruction,
    swap_instruction,
    duplicate_instruction,
    mark_instruction,
    collect_instruction,
    countstack_instruction,
    counttomark_instruction,
    cleartomark_instruction,
    dip_instruction;  // DIP and DEEP

// Name instructions (names.cpp).
instruction_handler
    assign_instruction,
    set_instruction,
    forget_instruction,
    wipe_instruction,
    at_instruction,
    get_instruction,
    do_instruction,
    context_instruction,
    variables_instruction;  // VARIABLES and FUNCTIONS

// Function calls (calls.cpp).
instruction_handler
    return_instruction,  // RETURN and FUNCTIONEND
    yield_instruction,
    yieldto_instruction,
    operator_instruction,
    result_instruction;  // RESULT and REEVALUATE

// Control (control.cpp).
instruction_handler
    jump_instruction,
    check_instruction,
    if_instruction,
    prefix_instruction,  // IF_YES and IF_NO
    loop_instruction,  // LOOP and REPEAT
    execute_instruction,
    mask_instruction,
    each_instruction;

// Source files (sourcefiles.cpp).
instruction_handler
    read_instruction,  // READ and LOAD
    textread_instruction,
    save_instruction,  // SAVE, DUMPSTACK and REMEMBER
    assemble_instruction,
    disassemble_instruction;

// Value files (valuefiles.cpp).
instruction_handler
    write_instruction,
    append_instruction,  // APPEND, TEXTWRITE, TEXTAPPEND
    open_instruction,
    close_instruction,
    rewind_instruction,
    streamedit_instruction;

// EDIT and TEXTEDIT (edit.cpp).
instruction_handler edit_instruction;
