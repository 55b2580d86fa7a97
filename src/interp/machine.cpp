// The interpreter activation: the per-cell loop over a cell list, the cell
// kinds, name binding, the end of an activation, its error exit and the
// recovery point of the top-level activation.
#include "tavrin/machine.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/printer.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"
#include "tavrin/symtab.h"
#include "calls.h"

// ------------------------------------------------------ shared machinery
// A split call still running may have failed first: its report, and the
// unwind that gives its operands back, come before this one.
flow errorexit(int code, space* cell) {
    wait_for_coprocessors();
    exception(code, sp > stack ? &sp : nullptr, cell);
    return ERROREXIT;
}

// Marks, in the cell list, that the activation changes a name it does not own.
static void markglobalchange(activation& act) { act.code[0].flags |= GLOBALCHANGE; }

// --------------------------------------------------------- name binding
// Lets go of a cached scope record and value space as releasing the cell
// that held them would.
static void letgo(void* link, space* bound) {
    space old{};
    old.rank = RANK_VARIABLE;
    old.flags = ISVARIABLE;
    old.link = link;
    old.bound = bound;
    dereferencepoint(&old);
}

static void rebind(activation& act, space* cell, symbol* found) {
    take(act.names);
    take(found->value);
    letgo(cell->link, cell->bound);
    cell->link = act.names;
    cell->bound = found->value;
}

static void unbind(space* cell) {
    letgo(nullptr, cell->bound);
    cell->bound = nullptr;
}

static symbol* findname(symbol* table, const char* name) {
    return table[0].marker == MARKER_SMALL ? checksmallhash(table, name) : checkhash(table, name);
}

// A plain name whose symbol was forgotten or wiped finds the one that the
// global table holds for it now.
static void bindglobal(activation& act, space* cell) {
    symbol* found = findname(*act.names->boundary, cell->text);
    if (!found) {
        unbind(cell);
        return;
    }
    take(found->value);
    letgo(nullptr, cell->bound);
    cell->bound = found->value;
}

// A VARIABLE or ADDRESS cell caches the scope it was resolved in and the
// value space it found; the cache holds while that scope's table is still
// the innermost one and the value space still belongs to a symbol.
static void bind(activation& act, space* cell) {
    bool stale = detached(cell->bound);
    if (cell->scope_code == SCOPE_SGIG) {
        if (stale) bindglobal(act, cell);
        if (cell->rank == RANK_ADDRESS) markglobalchange(act);
        return;
    }
    auto* cached = static_cast<scope*>(cell->link);
    if (cached && cached->table == act.names->table && !stale) return;
    symbol* found = checkmeaning(act.names, cell->text);
    if (!found) {
        unbind(cell);
        return;
    }
    if (found->value == cell->bound) return;
    rebind(act, cell, found);
    if (cell->rank == RANK_ADDRESS && cell->scope_code == SCOPE_SAIG) markglobalchange(act);
}

static symbol* insertname(symbol* table, char* name) {
    return table[0].marker == MARKER_SMALL ? smallhashtab(table, name) : hashtab(table, name);
}

// An address whose name has no symbol in reach makes one: local names in
// the innermost table, the others in the global table.
static void bindnewaddress(activation& act, space* cell) {
    symbol* found = checkmeaning(act.names, cell->text);
    if (!found) {
        bool local = cell->scope_code == SCOPE_SAIL || cell->scope_code == SCOPE_SLIL;
        symbol* table = local && act.names->table ? act.names->table : *act.names->boundary;
        found = insertname(table, cell->text);
    }
    rebind(act, cell, found);
    markglobalchange(act);
}

void bindaddress(activation& act, space* address) {
    bind(act, address);
    if (!address->bound) bindnewaddress(act, address);
}

// ---------------------------------------------------------- cell kinds
// Translator marks that never reach a value; a function keeps its own.
constexpr uint32_t CELLMARKS = CONDITIONAL | YES | YESANDNO | GLOBALCHANGE;

[[gnu::always_inline]] inline static flow pushcopy(space* cell, const space& value) {
    if (stackfull()) return errorexit(806, cell);
    bool function = value.rank == RANK_FUNCTION;
    push(value);
    if (!function) sp->flags &= ~CELLMARKS;
    referencepoint(sp);
    return NEXT;
}

// The local slot a LOCAL VARIABLE or LOCAL ADDRESS cell names, or none.
static space* localslot(const activation& act, const space* cell) {
    int64_t n = cell->data_pointer ? cell->data_pointer[0].value.integer : -1;
    if (n < 0 || n >= act.base - act.locals) return nullptr;
    return act.locals + n;
}

static flow localcellerror(const activation& act, space* cell) {
    return errorexit(act.base == act.locals ? 151 : 152, cell);
}

static flow pushlocal(activation& act, space* cell) {
    space* slot = localslot(act, cell);
    if (!slot) return localcellerror(act, cell);
    if (isplaceholder(*slot)) return errorexit(23, cell);
    return pushcopy(cell, *slot);
}

static flow pushlocaladdress(activation& act, space* cell) {
    space* slot = localslot(act, cell);
    if (!slot) return localcellerror(act, cell);
    if (stackfull()) return errorexit(806, cell);
    space address{};
    address.rank = RANK_ADDRESS;
    address.flags = ISADDRESS | ISLOCAL;
    address.elements = 1;
    address.bound = slot;
    push(address);
    return NEXT;
}

static flow pushaddress(activation& act, space* cell) {
    if (stackfull()) return errorexit(806, cell);
    bind(act, cell);
    if (!cell->bound) bindnewaddress(act, cell);
    return pushcopy(cell, *cell);
}

static flow pushfunction(activation& act, space* cell) {
    flow f = pushcopy(cell, *cell);
    if (f == NEXT && (cell->flags & ISOPERATOR)) f = callnamed(act, cell);
    return f;
}

static flow pushvariable(activation& act, space* cell) {
    bind(act, cell);
    space* value = cell->bound;
    if (!value) {
        symbol* found = checkmeaning(act.names, cell->text);
        value = found ? found->value : nullptr;
    }
    if (!value || value->flags == 0) return errorexit(23, cell);
    flow f = pushcopy(cell, *value);
    if (f != NEXT || sp->rank != RANK_FUNCTION) return f;
    sp->flags = sp->code[0].flags;
    return (sp->flags & ISOPERATOR) ? callnamed(act, cell) : NEXT;
}

static flow pushlabel(space* cell) {
    if (!cell->bound || cell->bound->flags == 0) return errorexit(23, cell);
    return pushcopy(cell, *cell->bound);
}

static flow pushcell(activation& act, space* cell) {
    if ((cell->flags & CONDITIONAL) && cell->rank != RANK_FUNCTION) {
        if (act.condition < 0) return errorexit(uncheckedguard(*cell), cell);
        if (!guardlets(act, *cell)) return NEXT;
    }
    if (cell->rank >= 0) return pushcopy(cell, *cell);
    switch (cell->rank) {
    case RANK_LOCALVARIABLE:
        return pushlocal(act, cell);
    case RANK_LOCALADDRESS:
        return pushlocaladdress(act, cell);
    case RANK_ADDRESS:
        return pushaddress(act, cell);
    case RANK_FUNCTION:
        return pushfunction(act, cell);
    case RANK_VARIABLE:
        return pushvariable(act, cell);
    case RANK_LABEL:
        return pushlabel(cell);
    case RANK_UNUSED:
        fputs(" Unused type:", stderr);
        return ERROREXIT;
    default:
        fputs(" Unusable symbol:", stderr);
        return ERROREXIT;
    }
}

// ---------------------------------------------------------- the loop
// The last cell of a function's body, which no prefix guards, ends it as an
// instruction of nothing: no operand to check, no split call to join yet.
static flow functionend() {
    from_coprocessor[0].current_flops.store(0.0, std::memory_order_relaxed);
    flopos = 0;
    return LEAVE;
}

// The lowest slot that the runs nested in the running cell changed, or
// none, until the cell's step takes it.
static space* nestedreach = nullptr;

void reached(space* slot) {
    if (!nestedreach || slot < nestedreach) nestedreach = slot;
}

// The instruction that a cell runs: a prefix on the value on top runs it
// as EXECUTE does; none for a cell that pushes.
static uint16_t runninginstruction(const space& cell) {
    if (cell.rank != RANK_OPERATOR) return OPCODES;
    if (!isprefix(cell.opcode)) return cell.opcode;
    return cell.second == GUARDSTOP ? uint16_t{EXECUTE} : cell.second;
}

// The lowest slot of a cell's operands, as the instruction list counts them
// from the top it begins with; above the top for a cell that pushes.
static space* lowestoperand(const activation& act, const space& cell, space* top) {
    uint16_t op = runninginstruction(cell);
    int operands = op < OPCODES ? Operands[op] : 0;
    if (operands == WHOLE) return act.base;
    if (operands == MARKED) {
        space* mark = nearestmark(act, top);
        return mark ? mark + 1 : act.base;
    }
    long present = top - act.base + 1;
    return top + 1 - std::min<long>(operands, present);
}

// How many values each instruction takes from the top, or, for a span of
// the region or a prefix (whose operands are its guarded instruction's),
// WHOLE.
static constexpr int8_t Taken[OPCODES] = {
#define INSTRUCTION(name, type, operands, code, handler, function) \
    (name == IF_YES || name == IF_NO || (operands) < 0) ? WHOLE : (operands),
#include "tavrin/instructions.def"
#undef INSTRUCTION
};

// The same before an instruction runs, at no more than a look-up for most:
// those below the region leave the reach below it, as the base would.
[[gnu::always_inline]] inline static space* operandsfrom(const activation& act, const space& cell) {
    if (cell.opcode < OPCODES && Taken[cell.opcode] >= 0) return sp + 1 - Taken[cell.opcode];
    return lowestoperand(act, cell, sp);
}

// Storage refused to a library container is out of storage like any other:
// reported where it struck, so that every activation on the way lets go of
// what it owns. A refusal that unwound to its cell ends only the activation,
// unless the instruction list says that the instruction's errors abandon the
// sentence. A cell that ran lowers the activation's reach to its operands
// and to what the runs nested in it changed; one that failed ends the
// activation, and what its runs changed goes with it.
static flow step(activation& act, space* cell) {
    try {
        if (cell->rank == RANK_OPERATOR) {
            if (cell->opcode == FUNCTIONEND) return functionend();
            space* low = operandsfrom(act, *cell);
            flow f = instruction(act, cell);
            if (f != NEXT) return f;
            if (low < act.reach) act.reach = low;
        } else {
            flow f = pushcell(act, cell);
            if (f != NEXT) return f;
            if (opstime) tval = walltime();
        }
        if (nestedreach) [[unlikely]] {
            if (nestedreach < act.reach) act.reach = nestedreach;
            nestedreach = nullptr;
        }
        return NEXT;
    } catch (const std::bad_alloc&) {
        exceptionjump();
    } catch (unwinding& u) {
        if (!u.sentence && !abandons(runninginstruction(*cell))) return ERROREXIT;
        u.sentence = true;
        throw;
    }
}

// Runs cells until the END cell, an error or a leaving instruction.
static flow run(activation& act) {
    for (;;) {
        space* cell = &act.code[act.pc++];
        // An interrupt that came during the last instruction still ends
        // the sentence.
        pollsignals();
        if (cell->flags == 0) return LEAVE;
        if (hooked(act)) {
            wait_for_coprocessors();  // a failed slice ends the sentence before the hook shows it
            tracehooks(act, cell);
        }
        operators += 1;
        flow f = step(act, cell);
        if (f != NEXT) return f;
    }
}

// ------------------------------------------------------------- endings
static void performancelines() {
    tval = walltime();
    duration = tval - prevtime;
    fputs("\n", stdout);
    auto cells = static_cast<double>(operators);
    if (performance && operators != 0)
        printf("\n-->\tExecuted %.0lf operators, %.0lf operations.\n-->\tPerformance:\t%.2lf "
               "Tavrin operators/sec,\n\t\t\t%.2lf scalar operations/sec.\n",
               cells, operations, cells / duration, operations / duration);
    if (processor_performance)
        printf("\n-->\tProcessor performance: %lg Tavrin operations per Mhz\n",
               (cells + operations) / duration / static_cast<double>(MHz));
}

static space* endtoplevel(activation& act) {
    wait_for_coprocessors();
    if (performance || processor_performance) performancelines();
    if (timing) writetime();
    if (sp < act.base)
        fputs("\n-\n", stdout);
    else
        dump(stdout, "\n\n", *sp);
    return sp;
}

// Whether any report reads the clock of activations and instructions.
static bool clocked() { return opstime || timing || performance || processor_performance; }

static void measure(const activation& act) {
    tval = walltime();
    duration = tval - act.start;
}

// After an out-of-storage error or an interrupt the top may be bad: an
// empty vector takes its place.
static void discardbadtop() {
    space empty;
    try {
        empty = emptyvector();
    } catch (const unwinding&) {
        return;  // no storage even for that: the top stays marked bad
    }
    fputs("\n-- - Discarding the bad TOS value...\n", stdout);
    empty.flags |= sp->flags & HASASCII;
    dereferencepoint(sp);
    *sp = empty;
    A_Problem = 0;
}

// A circular or power word writes its function code as a cell of its own
// just before its instruction (or the prefix that guards it). Only the
// word's instruction follows it; prefixes and modifiers rewrite that cell,
// whatever they move its codes to.
bool hiddencodeontop(const activation& act) {
    if (act.pc < 2 || sp < act.base) return false;
    const space& current = act.code[act.pc - 1];
    const space& code = act.code[act.pc - 2];
    return current.rank == RANK_OPERATOR && hiddenconstant(code) &&
           sp->data_pointer == code.data_pointer;
}

// A failure that ends a sentence on the user's stack leaves the user the
// stack as the failed instruction gave it back. One that ends only the run
// of a function, a text or a file that a function reads hands its caller
// the region as it stood before the failed instruction, less the operands
// of that instruction that the run made, however far the instruction got
// with them: the caller goes on with its next cell and what the run left.
// What the run was given (the arguments, the region of a NEADIC function or
// of a pass) is never lost. A cell that failed to push its value pushed
// nothing.
static void handover(activation& act) {
    if (act.userstack) return;
    const space& cell = act.code[act.pc - 1];
    if (cell.rank != RANK_OPERATOR) return;
    space* lowest = std::max(lowestoperand(act, cell, act.before), act.reach);
    while (sp >= lowest) popvalue();
}

// A failed slice has been reported by its worker; the exit goes on.
static space* leaveonerror(activation& act) {
    join_coprocessors();
    if (hiddencodeontop(act)) popvalue();  // it goes with its failed instruction
    handover(act);
    if (PrintOut) {
        PrintOut = 0;
        return sp;
    }
    if (act.level == 0 && !endprocess && A_Problem == 1) {
        // With nothing on the stack there is nothing bad to discard; the mark
        // must not fall on a value that a later sentence makes.
        if (sp >= act.base)
            discardbadtop();
        else
            A_Problem = 0;
    }
    return sp;
}

static void abandon() {
    join_coprocessors();
    if (!endprocess && !PrintOut) fputs("\nException processing:...", stdout);
}

// Only a top-level activation is a recovery point; an unwind from anything
// it runs ends the sentence here.
static space* toplevel(activation& act) {
    if (timing || performance || processor_performance) prevtime = tval;
    nestedreach = nullptr;  // a failed cell of an earlier sentence may have left one
    lastreported.store(0, std::memory_order_relaxed);  // and its report, when it failed here
    try {
        if (run(act) == LEAVE) return endtoplevel(act);
    } catch (const unwinding&) {
        abandon();
    } catch (const std::bad_alloc&) {  // printing the result
        exception(27, nullptr, nullptr);
        abandon();
    }
    return leaveonerror(act);
}

// A nested activation lets an unwind pass, releasing the values it pushed.
// However else it ends, what it changed is what the cell that runs it
// changed.
[[gnu::always_inline]] inline static space* nested(activation& act, bool clocks) {
    space* outer = std::exchange(nestedreach, nullptr);
    flow f;
    try {
        f = run(act);
        if (f == LEAVE) wait_for_coprocessors();
    } catch (const unwinding&) {
        join_coprocessors();
        while (sp > act.entrytop) popvalue();
        nestedreach = outer;
        throw;
    }
    if (clocks) measure(act);
    if (f != LEAVE) {
        // a full stack leaves a recursion no more room than the nesting
        // limit; the report is taken, so that no later failure finds it
        if (lastreported.exchange(0, std::memory_order_relaxed) == 806) act.atlimit = true;
        leaveonerror(act);
    }
    nestedreach = outer;
    reached(act.reach);
    return sp;
}

// The scopes that a CONTEXT entered, and what a ROOT keeps, last until the
// activation ends, however it ends.
struct contextguard {
    activation& act;
    ~contextguard() {
        if (!act.root.flags && !act.word.text && act.names == act.startnames) return;
        try {
            letgoroot(act);
            leavecontexts(act);
        } catch (const unwinding&) {
            // reported by the release that refused
        }
    }
};

// field by field: an activation cleared whole costs every nested run
static void setup(activation& act, space* code, scope* names, space* quads, uint32_t level,
                  uint32_t slot, space* function) {
    act.code = code;
    act.names = act.startnames = names;
    act.quads = quads;
    act.level = level;
    act.slot = slot;
    act.function = function;
}

// What a run may have changed goes back to what a new activation holds;
// what a ROOT kept went with the contexts at the end of the run before.
// Its clocks are read only by the reports that read the clock, which it
// tells of.
static bool restart(activation& act, space* locals, space* base) {
    act.pc = 0;
    act.names = act.startnames;
    act.locals = locals;
    act.base = base;
    act.condition = -1;
    act.trace = act.step = act.atlimit = false;
    if (act.word.flags) act.word = space{};
    if (!clocked()) return false;
    tval = walltime();
    act.start = act.instruction_start = tval;
    act.operations_start = operations;
    return true;
}

space* machine(space* code, scope* names, space* locals, space* base, space* top, space* quads,
               uint32_t level, uint32_t slot, space* function, bool userstack) {
    activation act;
    setup(act, code, names, quads, level, slot, function);
    bool clocks = restart(act, locals, base);
    act.userstack = level == 0 || userstack;
    contextguard contexts{act};
    sp = act.entrytop = top;
    act.reach = top + 1;
    return level == 0 ? toplevel(act) : nested(act, clocks);
}

activation runner(space* code, scope* names, space* quads, uint32_t level, uint32_t slot,
                  space* function) {
    activation act;
    setup(act, code, names, quads, level, slot, function);
    return act;
}

[[gnu::always_inline]] inline static space* startagain(activation& act, space* locals, space* base,
                                                      space* top) {
    bool clocks = restart(act, locals, base);
    contextguard contexts{act};
    sp = act.entrytop = top;
    act.reach = top + 1;
    return nested(act, clocks);
}

// A run that ended at the nesting limit ends the runs too, and their
// caller as at the limit, so that a recursion through a word that runs its
// function again and again ends with the one report of the run refused
// there, as a chain of calls does, rather than once for every run.
space* runagain(activation& caller, activation& act, space* locals, space* base, space* top) {
    sp = startagain(act, locals, base, top);
    if (act.atlimit) {
        caller.atlimit = true;
        unwind(-1);
    }
    return sp;
}

// A run of EACH or MASK is a call laid out in the activation of the runs.
space* runonce(activation& caller, const space& function, functionrun* runs, space* cell) {
    if (function.locals > 0 && stacktop - sp + 1 < function.locals) refuse(806, &sp, cell);
    frame f = placearguments(caller, function);
    try {
        runagain(caller, runs->run, f.locals, f.base, sp);
    } catch (const unwinding&) {
        removelocals(f);
        throw;
    }
    removelocals(f);
    return sp;
}
