// The pre-dispatch by instruction type, the handler table and the calls of
// the scalar functions.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string_view>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/scalar.h"
#include "tavrin/support.h"

// -------------------------------------------------------- handler table
static constexpr handler Handlers[OPCODES] = {
#define INSTRUCTION(name, type, operands, code, handler, function) handler,
#include "tavrin/instructions.def"
#undef INSTRUCTION
    refused_instruction,
};

// The scalar functions come from the instruction list (scalar.h): a line
// whose handler calls one names it in its function column, and a constant's
// function is a dyadic one, so neither handler, MASK nor a reduction looks
// for a missing one. The check reads the handler's name: the addresses of
// functions are no constants in the sanitizer builds. A line that fails it
// is named by its opcode and its name.
static constexpr bool namesitsfunction(int op, std::string_view handler) {
    functionform form = Functionfacts[op].form;
    bool monadic = form == MONADICFORM || form == DRAWINGFORM || form == TIEBREAKINGFORM || form == BASEDFORM;
    if (handler == "monadic_scalar" && !monadic) return false;
    if (handler == "dyadic_scalar" && form != DYADICFORM) return false;
    return form != BASEDFORM || Functionfacts[Scalarfunctions[op].based].form == DYADICFORM;
}
template <int opcode, bool holds> constexpr bool listline() {
    static_assert(holds, "the line of this opcode names no scalar function that its handler calls");
    return holds;
}
#define INSTRUCTION(name, type, operands, code, handler, function)                          \
    static_assert(listline<name, namesitsfunction(name, #handler)>(),                      \
                  "the line of " #name " names no scalar function that its handler " #handler \
                  " calls, or a constant's function that is not dyadic");
#include "tavrin/instructions.def"
#undef INSTRUCTION

// ---------------------------------------------------------- pre-dispatch
enum class gate { proceed, done, refused };

static bool isoperatorcell(const space* s) { return s->rank == RANK_OPERATOR; }

static gate refusedwith(int code, space* cell) {
    errorexit(code, cell);
    return gate::refused;
}

static gate need(const activation& act, space* cell, long values) {
    return sp >= act.base + (values - 1) ? gate::proceed : refusedwith(800, cell);
}

static gate checkarguments(const activation& act, space* cell, uint16_t type) {
    gate g = gate::proceed;
    switch (type) {
    case SCALAR1:
    case SCALAR1_WAIT:
        g = need(act, cell, 1);
        if (g == gate::proceed && isoperatorcell(sp)) g = refusedwith(200, cell);
        break;
    case DATA1:
    case DATA1_WAIT:
    case CONTROL1:
    case CONTROL1_WAIT:
        g = need(act, cell, 1);
        break;
    case SCALAR2:
    case SCALAR2_WAIT:
        g = need(act, cell, 2);
        if (g == gate::proceed && (isoperatorcell(sp) || isoperatorcell(sp - 1)))
            g = refusedwith(200, cell);
        break;
    case DATA2:
    case DATA2_WAIT:
    case CONTROL2:
    case CONTROL2_WAIT:
        g = need(act, cell, 2);
        break;
    case DATA3:
    case DATA3_WAIT:
    case CONTROL3:
    case CONTROL3_WAIT:
        g = need(act, cell, 3);
        break;
    default:
        break;
    }
    return g;
}

// An empty operand gives the other and the function is not called. Behind
// a circular or power word the right operand is the word's own function
// code.
static gate emptyoperandshortcut(const activation& act) {
    if (!((sp->flags | sp[-1].flags) & ISEMPTY)) return gate::proceed;
    emptygivesother(&sp, hiddencodeontop(act));
    return gate::done;
}

static gate predispatch(activation& act, space* cell) {
    uint16_t type = Types[cell->opcode];
    gate g = checkarguments(act, cell, type);
    if (g == gate::proceed && (type == SCALAR2 || type == SCALAR2_WAIT))
        g = emptyoperandshortcut(act);
    return g;
}

// ------------------------------------- ROOT, YIELDTO and their prefixes
// (Their cells: instructions.h.) The first cell of a guarded word runs only
// when the prefix will run the second.

static bool running(const activation& act, const space* cell) {
    return act.pc >= 1 && cell == &act.code[act.pc - 1];
}

// The running first cell of a word whose second cell a prefix took over.
static bool guardedfirst(const activation& act, const space* cell) {
    if (!running(act, cell)) return false;
    const space& next = act.code[act.pc];
    return isprefix(next.opcode) && wordcells(*cell, next);
}

// The first cell of a guarded word whose prefix will not run the second:
// the word does nothing at all, and the prefix then reports a missing CHECK
// or lets the operands be.
static bool guardedaway(const activation& act, const space* cell) {
    return guardedfirst(act, cell) && !guardlets(act, act.code[act.pc]);
}

// The running second cell: its own, its prefix, or the copy that the prefix
// runs.
static bool runningsecond(const activation& act, const space* cell) {
    if (act.pc < 2) return false;
    const space& current = act.code[act.pc - 1];
    bool copy = cell != &current && isprefix(current.opcode);
    return (cell == &current || copy) && wordcells(act.code[act.pc - 2], current);
}

// A copy of the cell named by the whole word, guards included. Every
// instruction joins before it gets here, so no pending job still reads the
// name it replaces; the activation owns it.
static space* nameword(activation& act, const space& first, const space& second,
                       const space& cell) {
    char* name = stringcat(first.text, second.text);
    space named = cell;
    drop(act.word.text);
    act.word = named;
    act.word.text = name;
    return &act.word;
}

space* asword(activation& act, space* cell) {
    if (runningsecond(act, cell))
        return nameword(act, act.code[act.pc - 2], act.code[act.pc - 1], *cell);
    if (guardedfirst(act, cell)) return nameword(act, *cell, act.code[act.pc], *cell);
    return cell;
}

// The reciprocal of ROOT keeps the right operand as it was given, so that a
// failed power leaves both operands as they were; the power is reported as
// ROOT. The cell may be the copy that names the word.
static bool rootreciprocal(const activation& act, const space* cell) {
    return cell->opcode == RECIPROCAL && act.pc >= 1 &&
           rootcells(act.code[act.pc - 1], act.code[act.pc]);
}

// The running ROOT's power: its own cell, or the copy that its prefix runs.
static bool rootpower(const activation& act, const space* cell) {
    return cell->opcode == POWER && runningsecond(act, cell) &&
           act.code[act.pc - 2].opcode == RECIPROCAL;
}

// What the activation keeps for a ROOT, taken off it.
static space takekept(activation& act) {
    space given = act.root;
    act.root = space{};
    act.rootslot = nullptr;
    act.rootmade = nullptr;
    return given;
}

static void letgokept(activation& act) {
    if (!act.root.flags) return;
    space given = takekept(act);
    dereferencepoint(&given);
}

void letgoroot(activation& act) {
    letgokept(act);
    drop(act.word.text);
}

static flow reciprocalofroot(activation& act, space* cell, monadic_function reciprocal) {
    letgokept(act);  // a ROOT whose power never ran
    space given = *sp;
    referencepoint(&given);  // so the reciprocal goes into a block of its own
    try {
        reciprocal(sp, cell, act.quads, 0);
    } catch (...) {
        dereferencepoint(&given);
        throw;
    }
    act.root = given;
    act.rootslot = sp;
    act.rootmade = sp->data_pointer;
    return NEXT;
}

// The operand as given when the top is still the reciprocal its RECIPROCAL
// made; none when something between the two changed the stack.
static space takeroot(activation& act) {
    bool intact = act.root.flags && act.rootslot == sp && act.rootmade &&
                  sp->data_pointer == act.rootmade;
    if (intact) return takekept(act);
    letgokept(act);
    return space{};
}

static void putback(space& given) {
    if (!given.flags) return;
    dereferencepoint(sp);
    *sp = given;
}

// A power refused before it ran has the reciprocal on top.
static void rootrefused(activation& act) {
    space given = takeroot(act);
    putback(given);
}

[[gnu::noinline]] static flow powerofroot(activation& act, space* cell, dyadic_function power) {
    space given = takeroot(act);
    try {
        power(&sp, cell, act.quads, 0);
    } catch (...) {
        putback(given);  // the failed call left both operands in their slots
        throw;
    }
    if (!given.flags) return NEXT;
    if (coprocessors_pending() && to_coprocessors.instruction == cell && to_coprocessors.operand == sp)
        to_coprocessors.given = given;  // a failed slice puts it back
    else
        dereferencepoint(&given);
    return NEXT;
}

// ----------------------------------------------------------- instruction
static bool timed(const space* cell) {
    uint16_t op = cell->opcode;
    return op != TRACE && op != STEP && op != RUN && !commentnoop(op, cell->second);
}

static void accumulate(const activation& act, uint16_t op, double now) {
    double dt = now - act.instruction_start;
    double ops = operations - act.operations_start;
    timing_record& record = InstructionTiming[op];
    record.time += dt;
    record.square += dt * dt;
    record.count += ops == 0 ? 1.0 : ops;
    record.fpops += flopos;
}

// The running cell has no word of two cells around it: no prefix follows it
// and the cell before it begins no word. Most cells are such; the word
// rules need not look at them.
static bool loneword(const activation& act, const space* cell) {
    if (act.pc == 0 || isprefix(cell->opcode) || isprefix(act.code[act.pc].opcode)) return false;
    if (act.pc < 2) return true;
    const space& before = act.code[act.pc - 2];
    return before.rank != RANK_OPERATOR || (before.opcode != RECIPROCAL && before.opcode != YIELDTO);
}

flow instruction(activation& act, space* cell) {
    act.before = sp;
    flopos = 0;  // as far as a scalar function counts them
    if (opstime) {  // its timing's start, which nothing else reads
        act.instruction_start = tval;
        act.operations_start = operations;
    }
    from_coprocessor[0].current_flops.store(0.0, std::memory_order_relaxed);
    // Every instruction joins the previous split call before it checks,
    // moves or reads anything, so that a failed slice is reported, and its
    // operands are given back, where a serial run would have stopped.
    wait_for_coprocessors();
    if (cell->opcode >= OPCODES) return refused_instruction(act, cell);
    bool lone = loneword(act, cell);
    if (!lone && guardedaway(act, cell)) return NEXT;
    bool power = !lone && rootpower(act, cell);
    // a prefix names the word only when it reports
    space* named = lone || isprefix(cell->opcode) ? cell : asword(act, cell);
    flow result = NEXT;
    switch (predispatch(act, named)) {
    case gate::refused:
        if (power) rootrefused(act);
        return ERROREXIT;
    case gate::done:
        break;
    case gate::proceed:
        result = Handlers[cell->opcode](act, named);
    }
    if (power) letgokept(act);  // kept still when the empty-operand shortcut ran
    if (result == NEXT && opstime) {
        double now = walltime();
        if (timed(cell)) accumulate(act, cell->opcode, now);
        tval = now;
    }
    return result;
}

// -------------------------------------------------------------- handlers
flow refused_instruction(activation&, space* cell) { return errorexit(993, cell); }

flow silent_instruction(activation&, space*) { return NEXT; }

flow noop_instruction(activation&, space* cell) {
    if (commentnoop(cell->opcode, cell->second))
        operators -= 1;
    else
        operations += 1;
    return NEXT;
}

// A constant that an instruction puts beside its operand (the function code
// of a circular or power word, the base of POW2 ... LOG10) goes with a failed
// call, which leaves both operands in their slots; a job that the call
// handed off drops it when it fails.
static void hidefromjob(space* cell, space* left, unsigned char side) {
    if (coprocessors_pending() && to_coprocessors.instruction == cell &&
        to_coprocessors.operand == left)
        to_coprocessors.hidden = side;
}

// The activation's error exit drops a word's function code; the base that
// POW2 ... LOG10 made goes here.
static void callwithbase(dyadic_function f, activation& act, space* cell, space* base) {
    const element* block = base->data_pointer;
    space* left = sp - 1;
    try {
        f(&sp, cell, act.quads, 0);
    } catch (...) {
        if (base <= sp && base->data_pointer == block) {
            dereferencepoint(base);
            for (; base < sp; base++) base[0] = base[1];
            *sp-- = space{};
        }
        throw;
    }
    hidefromjob(cell, left, base == left ? 1 : 2);
}

// The base is silent, as the function code of a circular word is: beside
// a nested empty it leaves the empty, as a monadic function does.
static space hiddenbase(double base) {
    space constant = makereal(base);
    constant.data_pointer[0].attributes = SILENT;
    return constant;
}

// x POW2 is 2 to the power x: the constant goes below the operand.
static flow constantbase(activation& act, space* cell, double base) {
    dyadic_function power = Scalarfunctions[POWER].dyadic;
    if (stackfull()) return errorexit(806, cell);
    space constant = hiddenbase(base);
    sp[1] = sp[0];
    sp[0] = constant;
    sp++;
    callwithbase(power, act, cell, sp - 1);
    return NEXT;
}

// x LD is the logarithm of x to base 2: the constant goes on top.
static flow constantlogarithm(activation& act, space* cell, double base) {
    dyadic_function logarithm = Scalarfunctions[LOGARITHM].dyadic;
    if (stackfull()) return errorexit(806, cell);
    push(hiddenbase(base));
    callwithbase(logarithm, act, cell, sp);
    return NEXT;
}

flow monadic_scalar(activation& act, space* cell) {
    uint16_t op = cell->opcode;
    const scalarfunction& function = Scalarfunctions[op];
    if (function.based) {
        // an empty operand stays, as under every monadic function: the
        // dyadic one would give the hidden constant
        if (sp->flags & ISEMPTY) return NEXT;
        return function.based == POWER ? constantbase(act, cell, function.base)
                                       : constantlogarithm(act, cell, function.base);
    }
    if (random_function draw = function.drawing) {
        if (function.probable) sp->flags |= ISPROBABLE;
        draw(sp, cell, act.quads, 0, &prngs_seed);
        return NEXT;
    }
    monadic_function f = function.monadic;
    if (rootreciprocal(act, cell)) return reciprocalofroot(act, cell, f);
    f(sp, cell, act.quads, 0);
    return NEXT;
}

// A call with several slots: it goes the split road only where the frame
// hands it off, by the rule the frame goes by; no job is pending before it.
// It lies apart from the serial call, which tests the count of slots alone.
[[gnu::noinline]] static flow slotscall(activation& act, space* cell, dyadic_function f) {
    bool split = handsoff(std::max(sp[-1].elements, sp->elements));
    bool hidden = split && hiddencodeontop(act);
    f(&sp, cell, act.quads, 0);
    if (hidden) hidefromjob(cell, sp, 2);
    return NEXT;
}

flow dyadic_scalar(activation& act, space* cell) {
    dyadic_function f = Scalarfunctions[cell->opcode].dyadic;
    if (cell == &act.word) return powerofroot(act, cell, f);  // only ROOT's second cell is dyadic
    if (processors > 1) [[unlikely]] return slotscall(act, cell, f);
    f(&sp, cell, act.quads, 0);
    return NEXT;
}
