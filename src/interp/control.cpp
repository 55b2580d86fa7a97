// Control: JUMP, CHECK and the condition register, IF, the IF_YES and IF_NO
// prefixes, LOOP and REPEAT, EXECUTE, and the entries of EACH and MASK.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "calls.h"
#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/machine.h"
#include "tavrin/math.h"
#include "tavrin/refderef.h"
#include "tavrin/structural.h"

static bool isfunction(const space& s) { return s.rank == RANK_FUNCTION; }

// A value with nothing in it, of any rank; cells are never empty.
static bool emptyvalue(const space& s) {
    return s.rank >= 0 && ((s.flags & ISEMPTY) || !s.data_pointer);
}

// A scalar or one-element value, with its first element.
static const element* singleelement(const space& s) {
    if (s.rank < 0 || !(s.flags & SCALARLIKE) || !s.data_pointer) return nullptr;
    return &s.data_pointer[0];
}

// A draw of the main generator in [0, 1], repeated while it equals p.
static double drawbesides(double p) {
    double g;
    do g = static_cast<double>(PRNGS(&prngs_seed)) / 2147483647.0;
    while (g == p);
    return g;
}

// ------------------------------------------------------------------ JUMP
static bool jumptarget(const space& top, int64_t& n) {
    if (emptyvalue(top) || top.rank < 0) return false;
    const element& first = top.data_pointer[0];
    if (first.kind != INTEGER || first.value.integer < 0) return false;
    n = first.value.integer;
    return true;
}

// The n-th cell of the list, counted from 1; a target past the END cell
// ends the activation as END does.
static flow jumpto(activation& act, int64_t n) {
    for (int64_t i = 0; i < n - 1; i++)
        if (act.code[i].flags == 0) return LEAVE;
    act.pc = static_cast<size_t>(n - 1);
    return NEXT;
}

flow jump_instruction(activation& act, space* cell) {
    if (sp->rank >= 0 && (sp->flags & (ISVECTOR | ISEMPTY)) == (ISVECTOR | ISEMPTY)) {
        popvalue();
        return NEXT;
    }
    int64_t n;
    if (!jumptarget(*sp, n)) return errorexit(138, cell);
    popvalue();
    if (n == 0) return return_instruction(act, cell);
    return jumpto(act, n);
}

// ----------------------------------------------------------------- CHECK
// The probability that a number stands for, or NaN for none.
static double probability(const element& e) {
    double p;
    switch (e.kind) {
    case REAL: p = e.value.real; break;
    case COMPLEX: p = 1 - contradict_c(&e); break;
    case QUATERNION: p = 1 - contradict_q(&e); break;
    case OCTONION: p = 1 - contradict_o(&e); break;
    default: return NAN;
    }
    return std::isnan(p) ? p : std::clamp(p, 0.0, 1.0);
}

// The register's new value, or -1 when the value decides nothing.
static int decide(activation& act, const space& condition) {
    const element* e = singleelement(condition);
    if (!e) return emptyvalue(condition) ? 0 : 1;
    if (e->kind == INTEGER) return e->value.integer > 0;
    double p = probability(*e);
    if (std::isnan(p)) return -1;
    if (p == 0 || p == 1) return p == 1;
    // the function's result now depends on a draw
    if (act.function) act.function->flags |= ISPROBABLE;
    return p > drawbesides(p);
}

// A value it cannot judge stays on the stack.
flow check_instruction(activation& act, space* cell) {
    int decision = decide(act, *sp);
    if (decision < 0) return errorexit(804, cell);
    popvalue();
    act.condition = decision;
    return NEXT;
}

// -------------------------------------------------------------------- IF
// The condition of IF: 1 true, 0 false, or the error code.
static int ifcondition(const space& condition, bool& truth) {
    const element* e = singleelement(condition);
    if (!e) return 801;
    if (e->kind == INTEGER) {
        truth = e->value.integer > 0;
        return 0;
    }
    if (e->kind != REAL || std::isnan(e->value.real)) return 802;
    double p = std::clamp(e->value.real, 0.0, 1.0);
    truth = p == 1 || (p > 0 && drawbesides(p) < p);
    return 0;
}

// The value below the top is the condition; on an error both stay as they were.
flow if_instruction(activation&, space* cell) {
    bool truth = false;
    if (int code = ifcondition(sp[-1], truth)) return errorexit(code, cell);
    if (truth) {
        dereferencepoint(sp - 1);
        sp[-1] = *sp;
        *sp = space{};
        sp--;
        return NEXT;
    }
    space empty = emptyvector();
    popvalue();
    dereferencepoint(sp);
    *sp = empty;
    return NEXT;
}

// ------------------------------------------------------ IF_YES and IF_NO
bool guardlets(const activation& act, const space& cell) {
    guardchain guards = guardsof(cell);
    if (act.condition < 0 || guards.both) return false;
    return act.condition == (guards.yes ? 1 : 0);
}

// The guarded instruction runs from a rotated copy of the cell, so the
// shared code is never written and nothing is left to undo.
flow prefix_instruction(activation& act, space* cell) {
    if (act.condition < 0) return errorexit(uncheckedguard(*cell), asword(act, cell));
    bool holds = guardlets(act, *cell);
    if (cell->second == GUARDSTOP) {
        if (present(act) < 1) return errorexit(800, cell);
        if (holds) return executetop(act, cell);
        popvalue();
        return NEXT;
    }
    if (!holds) {
        if (hiddencodeontop(act)) popvalue();  // a skipped word's function code goes with it
        return NEXT;
    }
    space guarded = *cell;
    guarded.opcode = cell->second;
    guarded.second = guardedsecond(cell->third);
    if (hooked(act)) tracehooks(act, &guarded);
    operators += 1;
    flow f = instruction(act, &guarded);
    // a job that the guarded instruction handed off names its cell, which
    // ends here
    wait_for_coprocessors();
    // the prefix's own timing leaves the guarded instruction out
    act.instruction_start = tval;
    act.operations_start = operations;
    return f;
}

// ------------------------------------------------------------------ LOOP
static bool loopcount(const space& count, int64_t& n) {
    if (count.rank != 0 || !count.data_pointer) return false;
    const element& e = count.data_pointer[0];
    if (e.kind != INTEGER || e.value.integer < 0) return false;
    n = e.value.integer;
    return true;
}

// Why F cannot run a pass with that many values in the region, or 0.
static int passrefusal(const space& function, bool repeat, long values) {
    if (function.locals > 0) return 988;
    if (function.arguments >= 1 && values < function.arguments - 1) return 800;
    if (!repeat && function.arguments < 0) return 979;
    return 0;
}

// REPEAT runs F on the caller's region. The plain form pushes a new pass
// number for F's last argument; F's region starts one slot below its
// lowest argument (never below the first slot of the stack), so the value
// there is the accumulator that a pass replaces, and the pass must leave
// the top where it found it.
static space* passbase(space* h, int arguments) {
    long top = (h - stack) + (arguments >= 1 ? 1 : 0);
    return stack + std::max<long>(top - arguments, 1);
}

// The pass number: the loop keeps a reference to the block it pushed, so
// that a pass whose function let its copy go leaves the block to the loop
// alone, which writes the next number into it, instead of a block freed
// by the pass and another taken for the next.
struct passnumber {
    space kept{};
    const space& next(int64_t number) {
        if (kept.data_pointer && blockcount(kept.data_pointer) == 1) {
            kept.data_pointer[0].value.integer = number;
        } else {
            dereferencepoint(&kept);
            kept = makeinteger(number);
        }
        take(kept.data_pointer);  // the pushed copy's: a scalar's only block
        return kept;
    }
    ~passnumber() { dereferencepoint(&kept); }
};

// After a pass of the plain form, which leaves the top where it found it,
// the next pass meets what the first met: only the first is judged, and
// every pass has the first one's region. Every pass runs in one
// activation, started afresh each time.
static flow loop(activation& act, const space& function, int64_t n, space* cell) {
    bool repeat = cell->second == DISCARD;
    int arguments = function.arguments;
    activation pass =
        runner(function.code + 1, act.names, act.quads, act.level + 1, act.slot, function.code);
    space* h = sp;
    space* base = repeat ? act.base : passbase(h, arguments);
    passnumber numbers;
    for (int64_t number = 1; number <= n; number++) {
        if (number == 1 || repeat) {
            if (int code = passrefusal(function, repeat, present(act))) return errorexit(code, cell);
            if (!nestingroom(act, cell)) return ERROREXIT;
        }
        if (!repeat && arguments >= 1) {
            if (stackfull()) return errorexit(806, cell);
            push(numbers.next(number));
        }
        sp = runagain(act, pass, base, base, sp);
        discountnested(act);
        if (repeat || sp == h) continue;
        while (sp > h) popvalue();
        return errorexit(arguments == 0 ? 980 : 978, cell);
    }
    operations += static_cast<double>(n);
    return NEXT;
}

// Any pass that fails, or that the loop refuses, leaves the stack as it was
// before the loop: the passes run on what the kept stack holds a copy of.
flow loop_instruction(activation& act, space* cell) {
    if (!isfunction(*sp)) return errorexit(976, cell);
    int64_t n;
    if (!loopcount(sp[-1], n)) return errorexit(977, cell);
    bool repeat = cell->second == DISCARD;
    // a first pass that cannot run is refused with F and the count in place
    if (n > 0) {
        if (int code = passrefusal(*sp, repeat, present(act) - 2)) return errorexit(code, cell);
        if (!nestingroom(act, cell)) return ERROREXIT;
    }
    space* h = sp - 2;
    keptstack kept = keepstack(repeat ? act.base : std::min(passbase(h, sp->arguments), h + 1), 2);
    const space& function = kept.values()[kept.count - 1];
    flow f = runkept(kept, [&] { return loop(act, function, n, cell); });
    if (f == NEXT) {
        forget(kept);
        return NEXT;
    }
    giveback(kept);
    return ERROREXIT;
}

// --------------------------------------------------------------- EXECUTE
// The characters of a scalar or vector of ascii characters.
static bool asciitext(const space& s, std::string& text) {
    if (s.rank < 0 || s.rank > 1 || !(s.flags & HASASCII) || (s.flags & MIXED)) return false;
    if (s.rank == 0 && !s.data_pointer) return false;  // the empty of a scalar is no text
    uint32_t count = elementcount(s);
    for (uint32_t i = 0; i < count; i++) {
        if (s.data_pointer[i].kind != ASCII) return false;
        text += static_cast<char>(s.data_pointer[i].value.ascii);
    }
    return true;
}

// Translates and runs the text sentence by sentence, one level deeper, on
// the activation's region; a failed translation abandons the rest.
static void runtext(activation& act, const std::string& text) {
    std::vector<space> area(AREACELLS);
    const char* position = text.c_str();
    const char* end = position + text.size();
    while (position < end) {
        const char* before = position;
        translationsignals();
        int cells = fill(area.data(), act.names, act.quads, nullptr, &position, 0);
        executionsignals();
        if (cells == 0) {
            releasearea(area.data());
            break;
        }
        try {
            sp = machine(area.data(), act.names, act.base, act.base, sp, act.quads, act.level + 1,
                         act.slot, act.function);
        } catch (const unwinding&) {
            releasearea(area.data());
            throw;
        }
        discountnested(act);
        releasearea(area.data());
        if (position == before) break;
    }
}

// A text's sentences may change the whole region: a sentence that fails
// gives it back as it was, the text on top.
flow executetop(activation& act, space* cell) {
    if (isfunction(*sp)) return callfunction(act, cell);
    std::string text;
    if (!asciitext(*sp, text)) return errorexit(995, cell);
    if (!nestingroom(act, cell)) return ERROREXIT;
    keptstack kept = keepstack(act.base, 1);
    text += " .";
    runkept(kept, [&] { runtext(act, text); });
    forget(kept);
    return NEXT;
}

flow execute_instruction(activation& act, space* cell) { return executetop(act, cell); }

// ---------------------------------------------------------- EACH and MASK
// The function is taken off into the instruction's own copy. An unwind from
// the runs gives the data (and the mask) back, and the copy goes back above
// them, so that the stack is as it was before the instruction.
static space takefunction() {
    space function = *sp;
    *sp = space{};
    sp--;
    return function;
}

static bool oddaxes(const space& mask) {
    for (int32_t axis = mask.rank - 1; axis >= 0; axis--)
        if (mask.shape_pointer[axis].value.integer % 2 == 0) return false;
    return true;
}

flow mask_instruction(activation& act, space* cell) {
    const space& function = sp[0];
    const space& mask = sp[-1];
    const space& data = sp[-2];
    if (!isfunction(function)) return errorexit(986, cell);
    if (function.arguments != 1) return errorexit(987, cell);
    if (mask.rank < 0 || mask.rank != data.rank) return errorexit(985, cell);
    if (!oddaxes(mask)) return errorexit(984, cell);
    if (!nestingroom(act, cell)) return ERROREXIT;
    space copy = takefunction();
    space* dataslot = sp - 1;
    try {
        ::mask(copy, act, act.level, act.quads, sp, cell);
    } catch (const unwinding&) {
        push(copy);
        throw;
    }
    dereferencepoint(&copy);
    discountnested(act);
    // the data goes; the result, and what the runs left below it, move down
    dereferencepoint(dataslot);
    std::memmove(static_cast<void*>(dataslot), dataslot + 1,
                 static_cast<size_t>(sp - dataslot) * sizeof(space));
    *sp = space{};
    sp--;
    return NEXT;
}

flow each_instruction(activation& act, space* cell) {
    if (emptyvalue(sp[0]) || emptyvalue(sp[-1])) {
        popvalue();
        return NEXT;
    }
    if (!isfunction(*sp)) return errorexit(990, cell);
    if (sp->arguments != 1 && sp->arguments != 2) return errorexit(989, cell);
    if (sp->arguments == 2) {
        popvalue();  // a dyadic function leaves the data as it is
        return NEXT;
    }
    if (!nestingroom(act, cell)) return ERROREXIT;
    space copy = takefunction();
    try {
        monadiceach(copy, act, act.level, sp, cell);
    } catch (const unwinding&) {
        push(copy);
        throw;
    }
    dereferencepoint(&copy);
    discountnested(act);
    return NEXT;
}
