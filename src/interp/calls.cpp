// Calls of user functions: the layout of arguments and local slots, the
// function's local table, the end of a function activation, generators,
// OPERATOR and the result cache of RESULT and REEVALUATE.
#include "calls.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/keys.h"
#include "tavrin/machine.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"
#include "tavrin/symtab.h"

// ---------------------------------------------------------------- nesting
// Every activation is a C++ recursion of well under a kilobyte, and one
// that runs translated text also holds its cell area. Nesting stops at a
// fixed depth, and in any case before the last margin of the interpreter's
// stack: the margin covers the frames that run between two checks (the
// printer, the translator, the scalar functions' recursion into
// subarrays) and the kernel's guard gap.
static constexpr uint32_t MAXLEVEL = 10000;
static constexpr size_t MINIMUMMARGIN = 2 * 1024 * 1024;
// Every call keeps a copy of what it may change. A NEADIC function's, or a
// REPEAT's, is the caller's whole region, which grows with a recursion:
// the copies grow with the square of its depth, and past this many values
// (some tens of megabytes) a deeper call is refused as at the limit.
static constexpr size_t MAXKEPT = size_t{1} << 20;
static size_t keptvalues = 0;

static uintptr_t stackfloor() {
    static const uintptr_t floor = [] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) return uintptr_t{0};
        void* lowest = nullptr;
        size_t size = 0;
        pthread_attr_getstack(&attributes, &lowest, &size);
        pthread_attr_destroy(&attributes);
        size_t margin = std::min(std::max(size / 8, MINIMUMMARGIN), size / 2);
        return reinterpret_cast<uintptr_t>(lowest) + margin;
    }();
    return floor;
}

bool nestingroom(activation& act, space* cell) {
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (act.level < MAXLEVEL && here > stackfloor() && keptvalues < MAXKEPT) return true;
    errorexit(994, cell);
    act.atlimit = true;
    return false;
}

// ------------------------------------------------------------ the layout
space placeholder() {
    space slot{};
    slot.rank = RANK_VARIABLE;
    return slot;
}

static space* functionendcell(const space& function) {
    if (function.elements == 0) return nullptr;
    space* cell = &function.code[function.elements - 1];
    return cell->rank == RANK_OPERATOR && cell->opcode == FUNCTIONEND ? cell : nullptr;
}

// The table of the scope the function was defined in; its local table
// when its definition made one.
static symbol* definitiontable(const space& function) {
    space* end = functionendcell(function);
    auto* record = end ? static_cast<scope*>(end->link) : nullptr;
    return record ? record->table : nullptr;
}

flow refusecall(activation& caller, const space& function, space* top, space* cell) {
    wait_for_coprocessors();  // the arguments move under the locals
    if (!nestingroom(caller, cell)) return ERROREXIT;
    if (function.arguments < 0) return NEXT;
    if (top - caller.base + 1 < function.arguments) return errorexit(800, cell);
    if (stacktop - top + 1 < function.locals) return errorexit(806, cell);
    return NEXT;
}

space* callreach(const activation& caller, const space& function, space* top) {
    return function.arguments < 0 ? caller.base : top - function.arguments + 1;
}

// The slots above the top are dead already.
void droplocals(const frame& f) {
    for (space* slot = f.locals; slot < f.base && slot <= sp; slot++) {
        dereferencepoint(slot);
        *slot = space{};
    }
    if (sp < f.base) {
        sp = std::min(sp, f.locals - 1);
        return;
    }
    long results = sp - f.base + 1;
    std::memmove(static_cast<void*>(f.locals), f.base, static_cast<size_t>(results) * sizeof(space));
    space* top = f.locals + results - 1;
    for (space* slot = top + 1; slot <= sp; slot++) *slot = space{};
    sp = top;
}

// The caller's scope is again what it was before the call: a table that
// was entered again is counted down, a record of the call's own goes.
static void leavetable(scope* entered, scope* callers) {
    if (entered == callers) {
        popsymtabs(entered);
        return;
    }
    for (scope* record = entered; record != callers;) {
        scope* outer = popsymtabs(record);
        if (outer == record && record->count < 0) break;
        record = outer;
    }
}

static void endcall(const frame& f, scope* entered, scope* callers) {
    removelocals(f);
    if (entered) leavetable(entered, callers);
}

void runcall(activation& caller, const space& function, callmode mode) {
    symbol* table = mode == ENTERTABLE && caller.names ? definitiontable(function) : nullptr;
    scope* entered = table ? pushtable(caller.names, table) : nullptr;
    scope* names = entered ? entered : caller.names;
    frame f = placearguments(caller, function);
    try {
        sp = machine(function.code + 1, names, f.locals, f.base, sp, caller.quads, caller.level + 1,
                     caller.slot, function.code);
    } catch (const unwinding&) {
        endcall(f, entered, caller.names);
        throw;
    }
    endcall(f, entered, caller.names);
    if (function.arguments >= 0) reached(f.locals);
    discountnested(caller);
}

// ------------------------------------------------------ the kept stack
// The copies' storage is kept for the next call as deep: a deep recursion
// would otherwise take a block, and give it back, at every level. No more
// is kept than the copies may hold at once.
static std::vector<std::vector<space>> spares;
static size_t sparevalues = 0;

static std::vector<space> sparestorage() {
    if (spares.empty()) return {};
    std::vector<space> storage = std::move(spares.back());
    spares.pop_back();
    sparevalues -= storage.capacity();
    return storage;
}

static void putaway(keptstack& kept) {
    keptvalues -= kept.count;
    kept.count = 0;
    size_t room = kept.more.capacity();
    if (room == 0) return;
    if (sparevalues + room > MAXKEPT) {
        std::vector<space>().swap(kept.more);
        return;
    }
    kept.more.clear();
    sparevalues += room;
    spares.push_back(std::move(kept.more));
}

keptstack keepstack(space* from, uint32_t taken) {
    wait_for_coprocessors();  // a pending job completes the slots it names
    keptstack kept{from, static_cast<uint32_t>(sp + 1 - from), {}, {}};
    if (kept.count > std::size(kept.few)) {
        kept.more = sparestorage();
        kept.more.assign(from, sp + 1);
    } else
        std::copy(from, sp + 1, kept.few);
    space* values = kept.values();
    for (uint32_t i = 0; i < kept.count - taken; i++) referencepoint(&values[i]);
    for (uint32_t i = 0; i < taken; i++) *sp-- = space{};
    keptvalues += kept.count;
    return kept;
}

void giveback(keptstack& kept) {
    while (sp >= kept.from) popvalue();
    sp = kept.from - 1;
    space* values = kept.values();
    for (uint32_t i = 0; i < kept.count; i++) *++sp = values[i];
    putaway(kept);
}

void forget(keptstack& kept) {
    space* values = kept.values();
    for (uint32_t i = 0; i < kept.count; i++) dereferencepoint(&values[i]);
    putaway(kept);
}

// ------------------------------------------------- runs of EACH and MASK
// The record comes first: storage refused for it leaves no table entered.
functionrun* enterruns(const activation& caller, const space& function, uint32_t level) {
    auto* runs = new functionrun{};
    symbol* table = caller.names ? definitiontable(function) : nullptr;
    runs->entered = table ? pushtable(caller.names, table) : nullptr;
    runs->run = runner(function.code + 1, runs->entered ? runs->entered : caller.names, caller.quads, level,
                       caller.slot, function.code);
    return runs;
}

void leaveruns(const activation& caller, functionrun* runs) {
    if (runs->entered) leavetable(runs->entered, caller.names);
    delete runs;
}

// The function on top is called; the kept stack holds it, and everything
// the call may change, until the call is over.
template <class Call> static flow keptcall(activation& caller, space* cell, Call call) {
    space* top = sp - 1;
    if (refusecall(caller, *sp, top, cell) != NEXT) return ERROREXIT;
    keptstack kept = keepstack(callreach(caller, *sp, top), 1);
    const space& function = kept.values()[kept.count - 1];
    runkept(kept, [&] { call(function); });
    forget(kept);
    return NEXT;
}

flow callfunction(activation& caller, space* cell) {
    return keptcall(caller, cell,
                    [&](const space& function) { runcall(caller, function, ENTERTABLE); });
}

flow callnamed(activation& caller, space* cell) {
    // a failed split call drops the function with the other values pushed
    // since it was handed off
    wait_for_coprocessors();
    flow f;
    try {
        f = callfunction(caller, cell);
    } catch (...) {
        popvalue();
        throw;
    }
    if (f != NEXT) popvalue();
    return f;
}

// ------------------------------------------------------ ending and OPERATOR
// The function's call lays the results down over its local slots.
flow return_instruction(activation&, space*) { return LEAVE; }

// Gives the FUNCTION value its own code table when others share it.
static void privatecode(space* function) {
    if (blockcount(function->code) == 1) return;
    space old{};
    old.rank = RANK_FUNCTION;
    old.code = function->code;
    function->code = copyfun(function);
    dereferencepoint(&old);
}

flow operator_instruction(activation&, space*) {
    if (sp->rank != RANK_FUNCTION) return NEXT;
    privatecode(sp);
    sp->code[0].flags |= ISOPERATOR;
    sp->flags = sp->code[0].flags;
    return NEXT;
}

// ------------------------------------------------------------ generators
// The head of a generator continuation, followed by plain copies of the
// activation's spaces from its first local slot to its top. Nothing
// resumes a continuation, and its copies hold no references.
struct continuation {
    int32_t opcode;
    space* locals;
    space* cell;
    int32_t index;
    int32_t saved;  // spaces saved, less one
    int32_t slots;
    int32_t slots_again;
};
static_assert(sizeof(continuation) <= sizeof(space), "the head takes one space");

static void keepcontinuation(activation& act, space* header) {
    long count = sp - act.locals + 1;
    auto* spaces = static_cast<space*>(newblock(static_cast<size_t>(count + 1) * sizeof(space)));
    auto slots = static_cast<int32_t>(act.base - act.locals);
    size_t index = act.pc - 1;
    continuation head{YIELD,     act.locals, &act.code[index], static_cast<int32_t>(index),
                      static_cast<int32_t>(count - 1), slots, slots};
    std::memcpy(static_cast<void*>(spaces), &head, sizeof head);
    std::memcpy(static_cast<void*>(spaces + 1), act.locals, static_cast<size_t>(count) * sizeof(space));
    if (header->link) dropblock(header->link);
    header->link = spaces;
}

flow yield_instruction(activation& act, space* cell) {
    if (present(act) < 1) return errorexit(800, cell);
    if (sp->rank != RANK_FUNCTION) return errorexit(950, cell);
    privatecode(sp);
    keepcontinuation(act, &sp->code[0]);
    return LEAVE;
}

flow yieldto_instruction(activation& act, space* cell) {
    if (sp->rank != RANK_FUNCTION) return errorexit(950, cell);
    return callfunction(act, cell);
}

// ---------------------------------------------------------- result cache
static symbol* globaltable(const activation& act) {
    return act.names ? *act.names->boundary : memory;
}

// A field of a cache key: its length in sixteen nibble digits, then its
// text, so that two different argument lists never give one key.
static void appendfield(std::string& key, const std::string& field) {
    uint64_t length = field.size();
    for (int i = 0; i < 16; i++, length >>= 4) key += static_cast<char>('@' + (length & 0xF));
    key += field;
}

static space* terminatorcell(const space& function) {
    space* cell = function.code + 1;
    while (cell->flags != 0) cell++;
    return cell;
}

// The function's own key, made on first use and kept in its terminator
// cell: a 64-bit 0, the 64-bit length, the characters and a NUL.
static std::string functionkey(const space& function) {
    space* terminator = terminatorcell(function);
    if (!terminator->text) {
        std::string key;
        TOAddr1(0, key, function);
        auto* block = static_cast<char*>(newblock(2 * sizeof(int64_t) + key.size() + 1));
        int64_t head[2] = {0, static_cast<int64_t>(key.size())};
        std::memcpy(block, head, sizeof head);
        std::memcpy(block + sizeof head, key.data(), key.size());
        terminator->text = block;
    }
    int64_t length;
    std::memcpy(&length, terminator->text + sizeof(int64_t), sizeof length);
    return std::string(terminator->text + 2 * sizeof(int64_t), static_cast<size_t>(length));
}

// The key of a call: the arguments from the lowest up, then the function.
// A probable argument counts as a plain one.
static std::string callkey(const space& function) {
    std::string key;
    for (space* argument = sp - function.arguments + 1; argument <= sp; argument++) {
        argument->flags &= ~ISPROBABLE;
        std::string field;
        TOAddr1(0, field, *argument);
        appendfield(key, field);
    }
    appendfield(key, functionkey(function));
    return key;
}

static symbol* cacheentry(const activation& act, const std::string& key) {
    char* name = stringdup(key.data(), key.size());
    symbol* entry = hashtab(globaltable(act), name);
    drop(name);
    return entry;
}

// The function's slot, free again, takes the result.
static void cachedresult(const space& cached, int arguments) {
    reached(sp - arguments + 1);
    for (int i = 0; i < arguments; i++) popvalue();
    push(cached);
    referencepoint(sp);
}

// After the call: one plain result is kept; more than one, or a probable
// one, means the function is not to be cached any more.
static void keepresult(const activation& act, const space& function, const std::string& key,
                       space* below) {
    long left = sp - below;
    if (left < 1) return;
    symbol* entry = cacheentry(act, key);
    if (left > 1 || (sp->flags & ISPROBABLE)) {
        forgethash(entry);
        function.code[0].flags |= left > 1 ? GLOBALCHANGE : ISPROBABLE;
        return;
    }
    dereferencepoint(entry->value);
    *entry->value = *sp;
    referencepoint(entry->value);
}

static void cachedcall(activation& act, const space& function, space* cell) {
    std::string key = callkey(function);
    if (cell->opcode == RESULT) {
        symbol* entry = cacheentry(act, key);
        if (entry->value && entry->value->flags != 0) {
            cachedresult(*entry->value, function.arguments);
            return;
        }
    }
    space* below = sp - function.arguments;
    uint64_t reports = errorreports.load(std::memory_order_relaxed);
    runcall(act, function, ENTERTABLE);
    // what a call that took an error exit inside left is no result
    if (errorreports.load(std::memory_order_relaxed) == reports) keepresult(act, function, key, below);
}

flow result_instruction(activation& act, space* cell) {
    if (sp->rank != RANK_FUNCTION) return errorexit(975, cell);
    uint32_t marks = sp->code[0].flags;
    int16_t arguments = sp->arguments;
    if ((marks & (ISPROBABLE | INOUT)) || arguments < 0 || present(act) - 1 < arguments)
        return callfunction(act, cell);
    return keptcall(act, cell, [&](const space& function) { cachedcall(act, function, cell); });
}
