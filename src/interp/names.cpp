// The name instructions: binding values to names, looking them up by name
// or by value key, forgetting and listing names, and entering or leaving
// symbol tables for the rest of the activation.
#include "calls.h"
#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/keys.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"
#include "tavrin/symlist.h"
#include "tavrin/symtab.h"

static bool isaddress(const space* s) { return s->rank == RANK_ADDRESS; }
static bool islocaladdress(const space* s) { return isaddress(s) && (s->flags & ISLOCAL); }

// The slot of a local address when it is one of the running activation's
// local slots; an address that outlived its activation designates none.
static space* ownslot(const activation& act, const space* address) {
    space* slot = address->bound;
    return slot >= act.locals && slot < act.base ? slot : nullptr;
}

// Where an address stores: a symbol's value space or a local slot.
static space* destination(const activation& act, const space* address) {
    return (address->flags & ISLOCAL) ? ownslot(act, address) : address->bound;
}

// The value space takes value with its references; the old value goes.
static void store(space* into, const space& value) {
    space old = *into;
    *into = value;
    dereferencepoint(&old);
}

// The top becomes value, whose references the caller has taken.
static void replacetop(const space& value) {
    popvalue();
    push(value);
}

// The symbol a value names through its key, found through the scope chain
// or made in the innermost table.
static symbol* keyedsymbol(const activation& act, const space& value) {
    wait_for_coprocessors();  // the key builder reads and may rewrite the elements
    char* key = TOAddr(value);
    symbol* table;
    symbol* entry = meaning(act.names, key, &table);
    drop(key);
    return entry;
}

// An address made before its symbol was forgotten or wiped stores into the
// symbol that has its name now.
static space* target(activation& act) {
    if (!isaddress(sp)) return nullptr;
    if (detached(sp->bound)) bindaddress(act, sp);
    return destination(act, sp);
}

// ---------------------------------------------------- ASSIGN and SET
flow assign_instruction(activation& act, space* cell) {
    space* into = target(act);
    if (!into) return errorexit(55, cell);
    space value = sp[-1];
    referencepoint(&value);
    store(into, value);
    popvalue();
    return NEXT;
}

flow set_instruction(activation& act, space* cell) {
    space* into = target(act);
    if (!into) return errorexit(55, cell);
    space value = sp[-1];
    sp[-1] = space{};  // its references move into the variable
    store(into, value);
    popvalue();
    sp--;
    return NEXT;
}

// ---------------------------------------------------- FORGET and WIPE
// A local slot has no name: forgetting it makes it unassigned again.
flow forget_instruction(activation& act, space*) {
    if (islocaladdress(sp)) {
        if (space* slot = ownslot(act, sp)) store(slot, placeholder());
    } else {
        symbol* table;
        symbol* entry = isaddress(sp) ? meaning(act.names, sp->text, &table) : keyedsymbol(act, *sp);
        if (entry) forgethash(entry);
    }
    popvalue();
    return NEXT;
}

flow wipe_instruction(activation& act, space*) {
    if (act.names->table) hashwipe(act.names->table);
    return NEXT;
}

// --------------------------------------------------------- AT and GET
// Keys whose second character is a scope prefix name a symbol of the
// scope chain; the others a symbol of the global table.
static bool scopedkey(const char* key) {
    if (stringlength(key) < 2) return false;
    char c = key[1];
    return c == '.' || c == '$' || c == '_';
}

static symbol* globalsymbol(const activation& act, char* key) {
    symbol* global = *act.names->boundary;
    return tablesize(global) == SMALLTABLE ? smallhashtab(global, key) : hashtab(global, key);
}

static space addressof(const activation& act, const symbol* entry) {
    space address{};
    address.rank = RANK_ADDRESS;
    address.flags = ISADDRESS;
    address.text = entry->name;
    address.elements = static_cast<uint32_t>(stringlength(entry->name));
    address.depth = 1;
    address.link = act.names;
    address.bound = entry->value;
    referencepoint(&address);
    return address;
}

flow at_instruction(activation& act, space*) {
    char* key = TOAddr(*sp);
    symbol* table;
    symbol* entry = scopedkey(key) ? meaning(act.names, key, &table) : globalsymbol(act, key);
    drop(key);
    replacetop(entry ? addressof(act, entry) : emptyvector());
    return NEXT;
}

// The value space an address designates now, or none.
static space* addressed(activation& act, space* address) {
    if (address->flags & ISLOCAL) return ownslot(act, address);
    // Resolved as an ADDRESS cell is, but a global address is looked up too.
    if (address->scope_code == SCOPE_SGIG) address->scope_code = 0;
    bindaddress(act, address);
    return address->bound;
}

static space* keyedvalue(const activation& act, const space& value) {
    symbol* entry = keyedsymbol(act, value);
    return entry ? entry->value : nullptr;
}

// A copy of the value in the space, references taken; the empty vector
// when it holds none yet (a new symbol or an unassigned local slot).
static space valuecopy(const space* found) {
    if (!found || found->flags == 0) return emptyvector();
    space copy = *found;
    referencepoint(&copy);
    return copy;
}

flow get_instruction(activation& act, space*) {
    space* found = isaddress(sp) ? addressed(act, sp) : keyedvalue(act, *sp);
    replacetop(valuecopy(found));
    return NEXT;
}

// The value a key names is run as EXECUTE runs it; a name without a value
// gives the empty vector, and nothing runs. A run that is refused or fails
// leaves the key on top again.
static void putkey(const space& key) {
    dereferencepoint(sp);
    *sp = key;
}

flow do_instruction(activation& act, space* cell) {
    space* found = keyedvalue(act, *sp);
    if (!found || found->flags == 0) {
        replacetop(emptyvector());
        return NEXT;
    }
    space key = *sp;
    *sp = valuecopy(found);
    flow f;
    try {
        f = executetop(act, cell);
    } catch (...) {
        putkey(key);
        throw;
    }
    if (f == NEXT)
        dereferencepoint(&key);
    else
        putkey(key);
    return f;
}

// ------------------------------------------------------------ CONTEXT
static void entertable(activation& act, symbol* table) {
    act.names = pushtable(act.names, table);
    drop(table);  // the scope record holds its own reference
}

// PREVIOUS leaves only what a CONTEXT of this activation entered: the
// scopes it was started in belong to its caller. A record entered once
// needs two pops to go, one entered again one.
static void leaveprevious(activation& act) {
    scope* record = act.names;
    if (record->table == *record->boundary || record == act.startnames) return;
    if (record->count == 1) popsymtabs(record);
    act.names = popsymtabs(record);
}

void leavecontexts(activation& act) {
    while (act.names != act.startnames && act.names->count >= 0) act.names = popsymtabs(act.names);
}

flow context_instruction(activation& act, space* cell) {
    switch (cell->second) {
    case BASIC:
        act.names = pushtable(act.names, *act.names->boundary);
        return NEXT;
    case PREVIOUS:
        leaveprevious(act);
        return NEXT;
    case SMALL:
        entertable(act, makesmallhashtab());
        return NEXT;
    case LARGE:
        entertable(act, makehashtab());
        return NEXT;
    default:
        return present(act) < 1 ? errorexit(800, cell) : NEXT;
    }
}

// ---------------------------------------------- VARIABLES and FUNCTIONS
flow variables_instruction(activation& act, space* cell) {
    if (stackfull()) return errorexit(806, cell);
    push(emptyvector());
    sp->data_pointer = newelements(1);  // room for the first name
    list_symbols(&sp, act.names, cell->opcode == VARIABLES ? '_' : '.');
    sp->bounds.high = static_cast<int32_t>(sp->elements);
    if (sp->elements == 0) drop(sp->data_pointer);
    return NEXT;
}
