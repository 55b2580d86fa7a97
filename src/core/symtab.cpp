// Symbol tables (Pearson-hashed, chained) and the scope chains over them.
#include "tavrin/symtab.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tavrin/globals.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"

const char emptyname[] = "";

symbol fixedsyms[8] = {
    {const_cast<char*>(emptyname), nullptr, nullptr, MARKER_LARGE},
    {const_cast<char*>(emptyname), nullptr, nullptr, MARKER_LARGE},
    {const_cast<char*>(emptyname), nullptr, nullptr, MARKER_LARGE},
    {const_cast<char*>(emptyname), nullptr, nullptr, MARKER_LARGE},
    {const_cast<char*>(emptyname), nullptr, nullptr, MARKER_LARGE},
    {const_cast<char*>(emptyname), nullptr, nullptr, MARKER_LARGE},
    {const_cast<char*>(emptyname), nullptr, nullptr, MARKER_LARGE},
    {const_cast<char*>(emptyname), nullptr, nullptr, MARKER_LARGE},
};

// A permutation of 0 to 255 for Pearson hashing.
static const unsigned char rand8[256] = {
    131, 127, 112, 67,  241, 22,  74,  191, 121, 220, 205, 130, 162, 152, 139, 44,
    237, 249, 50,  87,  137, 36,  54,  202, 156, 113, 145, 136, 254, 15,  7,   110,
    82,  132, 184, 134, 128, 27,  31,  11,  72,  12,  5,   122, 99,  142, 159, 154,
    89,  124, 55,  203, 13,  195, 83,  210, 91,  84,  255, 193, 58,  148, 126, 86,
    179, 138, 192, 143, 26,  30,  185, 120, 246, 68,  151, 80,  140, 242, 176, 70,
    114, 201, 173, 232, 71,  4,   155, 209, 163, 92,  97,  189, 129, 119, 64,  248,
    60,  240, 211, 66,  125, 197, 45,  216, 160, 96,  161, 77,  81,  228, 186, 244,
    65,  178, 194, 42,  3,   208, 164, 167, 105, 25,  213, 118, 117, 214, 146, 123,
    20,  9,   188, 238, 230, 10,  190, 111, 247, 23,  175, 38,  206, 174, 59,  0,
    37,  231, 40,  168, 165, 109, 251, 46,  243, 85,  225, 106, 171, 239, 212, 234,
    235, 48,  217, 73,  166, 200, 104, 252, 75,  229, 39,  250, 116, 24,  52,  135,
    57,  88,  62,  215, 150, 157, 8,   33,  226, 69,  182, 29,  141, 183, 227, 187,
    253, 180, 47,  103, 28,  102, 19,  43,  78,  35,  51,  147, 34,  221, 153, 233,
    90,  177, 98,  198, 245, 16,  41,  204, 172, 61,  144, 63,  207, 94,  101, 2,
    17,  158, 6,   18,  32,  115, 133, 49,  224, 21,  170, 169, 76,  1,   108, 236,
    149, 223, 199, 53,  222, 219, 218, 56,  79,  181, 107, 95,  100, 93,  14,  196,
};

// The count word of a system variable as a holder: high enough that no
// count of references ever brings it to 0.
constexpr int64_t FIXEDHOLDERCOUNT = 999999999;

size_t tablesize(const symbol* table) {
    return table[0].marker == MARKER_SMALL ? SMALLTABLE : LARGETABLE;
}

// A name's bytes: a counted string by its recorded length, plain text up to
// its NUL. Either way a NUL follows the bytes, and the hash takes it in.
struct nameview {
    const char* bytes;
    size_t length;
};

static nameview counted(const char* name) {
    return {name, name == emptyname || !name ? 0 : stringlength(name)};
}

static nameview text(const char* name) { return {name, name ? std::strlen(name) : 0}; }

static bool samename(const char* entryname, nameview name) {
    nameview own = counted(entryname);
    return own.length == name.length && std::memcmp(own.bytes, name.bytes, name.length) == 0;
}

static bool isname(nameview name, const char* special) {
    return name.length == std::strlen(special) && std::memcmp(name.bytes, special, name.length) == 0;
}

static size_t homeindex(nameview name, uint16_t marker) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.bytes);
    unsigned h1 = bytes[0], h2 = (bytes[0] + 1) & 0xFF;
    for (size_t i = 1; i <= name.length; i++) {
        h1 = rand8[h1 ^ bytes[i]];
        h2 = rand8[h2 ^ bytes[i]];
    }
    return marker == MARKER_SMALL ? h1 : h1 * 256 + h2;
}

static void makeempty(symbol* entry, uint16_t marker) {
    *entry = symbol{const_cast<char*>(emptyname), nullptr, nullptr, marker};
}

// A fresh block is zeroed, and a zeroed entry is an empty one of a large
// table: its pages are then touched only as names arrive, not at start-up.
static symbol* maketable(size_t size, uint16_t marker) {
    size_t pages = (size + PAGEENTRIES - 1) / PAGEENTRIES;
    auto* table = static_cast<symbol*>(newblock(size * sizeof(symbol) + pages));
    if (marker != MARKER_LARGE)
        for (size_t i = 0; i < size; i++) makeempty(&table[i], marker);
    return table;
}

symbol* makehashtab() { return maketable(LARGETABLE, MARKER_LARGE); }
symbol* makesmallhashtab() { return maketable(SMALLTABLE, MARKER_SMALL); }

// The chain entry holding the name, or the empty entry that ends the chain.
static symbol* chainend(symbol* table, nameview name, bool* found) {
    symbol* entry = &table[homeindex(name, table[0].marker)];
    while (!unnamed(entry)) {
        if (samename(entry->name, name)) {
            *found = true;
            return entry;
        }
        entry = entry->next;
    }
    *found = false;
    return entry;
}

static symbol* lookup(symbol* table, nameview name) {
    if (!table || name.length == 0) return nullptr;
    bool found;
    symbol* entry = chainend(table, name, &found);
    return found ? entry : nullptr;
}

// Binds a fixed entry to its system variable once; later lookups take
// nothing more.
static symbol* fixedentry(int slot, char* name) {
    symbol* entry = &fixedsyms[slot];
    if (unnamed(entry)) {
        take(name);
        entry->name = name;
    }
    entry->value = &quads[slot];
    setcount(&quads[slot], FIXEDHOLDERCOUNT);
    return entry;
}

static void checktolerance() {
    space& ct = quads[QUAD_CT];
    if (!ct.data_pointer || ct.data_pointer[0].kind == OCTONION) {
        fputs("WARNING/ERROR: The #CT value is not numerically specified, unspecified results "
              "can be expected from verbs depending on the Comparison Tolerance",
              stderr);
    } else if (ct.data_pointer[0].kind == INTEGER && !(ct.flags & SCALARLIKE)) {
        ct.flags |= COMPLEXED;
    }
}

// A home entry about to be named marks its page; a chained one lies in a
// block of its own, behind a home entry that is named already.
static void markpage(symbol* table, const symbol* entry) {
    if (entry >= table && entry < table + tablesize(table))
        pagemarks(table)[(entry - table) / PAGEENTRIES] = 1;
}

static symbol* findorinsert(symbol* table, char* name) {
    if (!name) return nullptr;
    nameview view = counted(name);
    if (isname(view, "#IO")) return fixedentry(QUAD_IO, name);
    if (isname(view, "#CT")) {
        symbol* entry = fixedentry(QUAD_CT, name);
        checktolerance();
        return entry;
    }
    if (view.length == 0) return nullptr;
    bool found;
    symbol* entry = chainend(table, view, &found);
    if (found) return entry;
    // Make both blocks before the entry changes, so that running out of
    // storage leaves the chain as it was.
    space* holder = newholder();
    auto* successor = static_cast<symbol*>(newblock(sizeof(symbol)));
    holder->rank = RANK_ADDRESS;
    makeempty(successor, table[0].marker);
    take(name);
    markpage(table, entry);
    *entry = symbol{name, holder, successor, table[0].marker};
    return entry;
}

symbol* hashtab(symbol* table, char* name) { return findorinsert(table, name); }
symbol* smallhashtab(symbol* table, char* name) { return findorinsert(table, name); }
symbol* checkhash(symbol* table, const char* name) { return lookup(table, text(name)); }
symbol* checksmallhash(symbol* table, const char* name) { return lookup(table, text(name)); }

// A symbol's holder: its value goes, the holder is left unbound for the
// cells that still hold it, and the table's reference on it goes. Those
// cells see it detached and look their name up again.
static void releaseholder(space* holder, bool fixed = false) {
    if (!holder) return;
    space value = *holder;
    *holder = space{};
    holder->rank = RANK_ADDRESS;
    if (!fixed) holder->locals = DETACHED;
    drop(holder);
    dereferencepoint(&value);
}

static void releasename(char* name) {
    if (name && name != emptyname) drop(name);
}

// Each wipe first detaches what it releases: releasing a value can reach the
// same table again (a function kept among its own locals).
void subwipe(symbol* entry) {
    if (unnamed(entry)) return;
    symbol chain = *entry;
    makeempty(entry, entry->marker);
    for (symbol* e = &chain; e;) {
        releaseholder(e->value);
        releasename(e->name);
        symbol* after = e->next;
        if (e != &chain) drop(e);
        e = after;
    }
}

static void wipeentries(symbol* table) { eachhome(table, subwipe); }

void hashwipe(symbol* table) {
    take(table);  // the wipe may let every other holder of the table go
    wipeentries(table);
    if (lastreference(table)) {
        wipeentries(table);
        freeblock(table);
    }
}

void forgethash(symbol* entry) {
    if (unnamed(entry)) return;
    // a system variable's holder is the one its name always finds
    bool fixed = entry >= fixedsyms && entry < fixedsyms + 8;
    space* holder = entry->value;
    char* name = entry->name;
    if (symbol* successor = entry->next) {
        *entry = *successor;
        drop(successor);
    } else {
        makeempty(entry, entry->marker);
    }
    releaseholder(holder, fixed);
    releasename(name);
}

// ------------------------------------------------------------------ scopes

scope* makemeaning(symbol* table) {
    auto* base = static_cast<scope*>(newblock(sizeof(scope)));
    *base = scope{table, -1, nullptr, base, nullptr};
    base->boundary = &base->table;
    return base;
}

scope* pushtable(scope* current, symbol* table) {
    if (current->table == table) {
        if (current->count >= 0) current->count++;
        return current;
    }
    auto* record = static_cast<scope*>(newblock(sizeof(scope)));
    *record = scope{table, 1, current, nullptr, current->boundary};
    if (table) take(table);
    current->inner = record;
    return record;
}

scope* popsymtabs(scope* current) {
    if (current->count < 0) return current;
    if (current->count > 0) {
        current->count--;
        return current;
    }
    scope* outer = current->outer;
    current->inner = nullptr;
    releasescope(current);
    return outer;
}

// The records from current outward up to and including the boundary table.
template <class Visit> static symbol* searchchain(scope* current, nameview name, Visit visit) {
    symbol* stop = *current->boundary;
    for (scope* record = current; record; record = record->outer) {
        visit(record);
        if (symbol* entry = lookup(record->table, name)) return entry;
        if (record->table && record->table == stop) break;
    }
    return nullptr;
}

symbol* meaning(scope* current, char* name, symbol** table_out) {
    symbol* found = nullptr;
    symbol* entry = searchchain(current, counted(name), [&](scope* record) { found = record->table; });
    if (entry) {
        *table_out = found;
        return entry;
    }
    *table_out = current->table;
    return current->table ? findorinsert(current->table, name) : nullptr;
}

symbol* checkmeaning(scope* current, const char* name) {
    return searchchain(current, text(name), [](scope*) {});
}

symbol* getsymandtab(scope* current, const char* name, symbol** table_out, symbol* stop) {
    for (scope* record = current; record; record = record->outer) {
        *table_out = record->table;
        if (symbol* entry = lookup(record->table, text(name))) return entry;
        if (record->table == stop) return nullptr;
    }
    return nullptr;
}

symbol* wordtaker(scope* current, const char* spelling) {
    symbol* table = nullptr;
    symbol* found = getsymandtab(current, spelling, &table, *current->boundary);
    return found && found->value && found->value->flags != 0 ? found : nullptr;
}

// ------------------------------------------------------- system variables

static const element* firstnumber(const space& variable) {
    if (variable.rank < 0 || !variable.data_pointer) return nullptr;
    return variable.data_pointer;
}

int64_t indexorigin(const space* quads) {
    const element* e = firstnumber(quads[QUAD_IO]);
    if (e && e->kind == INTEGER) return e->value.integer;
    if (e && e->kind == REAL && std::isfinite(e->value.real) &&
        std::fabs(e->value.real) <= static_cast<double>(INTEGER_LIMIT))
        return static_cast<int64_t>(e->value.real);
    return 1;
}

double comparisontolerance(const space* quads) {
    const element* e = firstnumber(quads[QUAD_CT]);
    if (e && e->kind == INTEGER) return static_cast<double>(e->value.integer);
    if (e && e->kind == REAL) return e->value.real;
    if (e && e->kind == COMPLEX) return e->value.complex_[0];
    return 1e-15;
}
