// The activation record and the opcode handlers that plug into `machine`.
//
// A handler runs one instruction on the activation's region of the value
// stack, whose top is always `sp`. To add an instruction: write its handler
// in the unit of its group, declare it below and give it its line in the
// handler table (src/interp/dispatch.cpp). Opcodes without a handler report
// 993 and take the error exit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavrin/globals.h"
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
    double start;              // wall time at entry
    double instruction_start;  // of the running OPERATOR cell
    double operations_start;   // `operations` when it began
    scope* startnames = nullptr;  // the scope it was started with
    space* function = nullptr;    // header of the running function's code table
};

// What the per-cell loop does after a cell.
enum flow : int {
    NEXT,       // go on with the next cell
    ERROREXIT,  // an error was reported: take the activation's error exit
    LEAVE,      // end the activation as its END cell does
};

using handler = flow (*)(activation& act, space* cell);

// ------------------------------------------------------ shared machinery
// Values in the activation's region.
inline long present(const activation& act) { return static_cast<long>(sp - act.base) + 1; }
// No room for one more push.
inline bool stackfull() { return sp > stacktop; }
// Reports code with the stack top and the cell; the caller returns the result.
flow errorexit(int code, space* cell);
// Pushes a value the caller owns (room already checked).
void push(const space& value);
// Releases the top value and pops it.
void popvalue();
// A handler that ran a nested activation calls this afterwards, so that the
// instruction's timing leaves out the nested run.
void discountnested(activation& act);
// The pre-dispatch, the handler and the timing of one OPERATOR cell.
flow instruction(activation& act, space* cell);
// Resolves an address value as an ADDRESS cell is resolved, making its
// symbol when its name has none in reach.
void bindaddress(activation& act, space* address);
// Leaves the scopes that CONTEXT entered in the activation (names.cpp).
void leavecontexts(activation& act);

// ------------------------------------------------------------- handlers
flow refused_instruction(activation& act, space* cell);  // 993
flow silent_instruction(activation& act, space* cell);
flow monadic_scalar(activation& act, space* cell);
flow dyadic_scalar(activation& act, space* cell);
flow noop_instruction(activation& act, space* cell);

// Settings (parallel.cpp).
flow parallel_instruction(activation& act, space* cell);
flow serial_instruction(activation& act, space* cell);

// Generators, clock and the end (settings.cpp).
flow seed_instruction(activation& act, space* cell);
flow randomise_instruction(activation& act, space* cell);
flow time_instruction(activation& act, space* cell);
flow sleep_instruction(activation& act, space* cell);
flow wait_instruction(activation& act, space* cell);
flow endprocess_instruction(activation& act, space* cell);

// Trace and single step (trace.cpp).
extern unsigned char Trace;       // the global forms: every activation traces
extern unsigned char Step;        // ... and stops at the Inspect prompt
extern unsigned char inspecting;  // a line typed at the Inspect prompt runs
flow trace_instruction(activation& act, space* cell);
flow step_instruction(activation& act, space* cell);
flow run_instruction(activation& act, space* cell);
// Before each cell: the trace line and the Inspect prompt, as switched on.
void tracehooks(activation& act, space* cell);

// Console (console.cpp).
flow output_instruction(activation& act, space* cell);  // OUTPUT and PRINT
flow input_instruction(activation& act, space* cell);
flow quotedin_instruction(activation& act, space* cell);

// Shape and nesting (shape.cpp).
flow ravel_instruction(activation& act, space* cell);
flow enclose_instruction(activation& act, space* cell);
flow disclose_instruction(activation& act, space* cell);
flow first_instruction(activation& act, space* cell);
flow rest_instruction(activation& act, space* cell);
flow shape_instruction(activation& act, space* cell);
flow rank_instruction(activation& act, space* cell);
flow depth_instruction(activation& act, space* cell);

// Reordering (reorder.cpp).
flow reverse_instruction(activation& act, space* cell);  // MIRROR and REVERSE
flow transpose_instruction(activation& act, space* cell);

// Catenate, compress and replicate (catenate.cpp).
flow catenate_instruction(activation& act, space* cell);
flow compress_instruction(activation& act, space* cell);  // and COMPRESSLASTAXIS
flow replicate_instruction(activation& act, space* cell);

// Deal (deal.cpp).
flow deal_instruction(activation& act, space* cell);

// Served by other subsystems, and refused codes (served.cpp).
flow position_instruction(activation& act, space* cell);  // 994
flow interval_instruction(activation& act, space* cell);
flow reshape_instruction(activation& act, space* cell);

// Stack instructions (stackops.cpp).
flow clear_instruction(activation& act, space* cell);
flow discard_instruction(activation& act, space* cell);
flow right_instruction(activation& act, space* cell);
flow swap_instruction(activation& act, space* cell);
flow duplicate_instruction(activation& act, space* cell);
flow mark_instruction(activation& act, space* cell);
flow collect_instruction(activation& act, space* cell);
flow countstack_instruction(activation& act, space* cell);
flow counttomark_instruction(activation& act, space* cell);
flow cleartomark_instruction(activation& act, space* cell);
flow dip_instruction(activation& act, space* cell);  // DIP and DEEP

// Name instructions (names.cpp).
flow assign_instruction(activation& act, space* cell);
flow set_instruction(activation& act, space* cell);
flow forget_instruction(activation& act, space* cell);
flow wipe_instruction(activation& act, space* cell);
flow at_instruction(activation& act, space* cell);
flow get_instruction(activation& act, space* cell);
flow do_instruction(activation& act, space* cell);
flow context_instruction(activation& act, space* cell);
flow variables_instruction(activation& act, space* cell);  // VARIABLES and FUNCTIONS

// Function calls (calls.cpp).
flow return_instruction(activation& act, space* cell);  // RETURN and FUNCTIONEND
flow yield_instruction(activation& act, space* cell);
flow yieldto_instruction(activation& act, space* cell);
flow operator_instruction(activation& act, space* cell);
flow result_instruction(activation& act, space* cell);  // RESULT and REEVALUATE

// Control (control.cpp).
flow jump_instruction(activation& act, space* cell);
flow check_instruction(activation& act, space* cell);
flow if_instruction(activation& act, space* cell);
flow prefix_instruction(activation& act, space* cell);  // IF_YES and IF_NO
flow loop_instruction(activation& act, space* cell);    // LOOP and REPEAT
flow execute_instruction(activation& act, space* cell);
flow mask_instruction(activation& act, space* cell);
flow each_instruction(activation& act, space* cell);

// Source files (sourcefiles.cpp).
flow read_instruction(activation& act, space* cell);
flow load_instruction(activation& act, space* cell);
flow textread_instruction(activation& act, space* cell);
flow save_instruction(activation& act, space* cell);
flow dumpstack_instruction(activation& act, space* cell);
flow remember_instruction(activation& act, space* cell);
flow assemble_instruction(activation& act, space* cell);
flow disassemble_instruction(activation& act, space* cell);

// Value files (valuefiles.cpp).
flow write_instruction(activation& act, space* cell);
flow append_instruction(activation& act, space* cell);  // APPEND, TEXTWRITE, TEXTAPPEND
flow open_instruction(activation& act, space* cell);
flow close_instruction(activation& act, space* cell);
flow rewind_instruction(activation& act, space* cell);
flow streamedit_instruction(activation& act, space* cell);

// EDIT and TEXTEDIT (edit.cpp).
flow edit_instruction(activation& act, space* cell);
