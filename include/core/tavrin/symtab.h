// Symbol tables, scopes and name resolution.
//
// The names that hashtab, smallhashtab and meaning may insert are counted
// strings (support.h): they hash and compare by their recorded length, so a
// NUL inside such a name (a value key) is part of it. The lookups without
// insertion take plain text up to its NUL. No routine here consumes the
// caller's reference on a name: a table takes its own when it inserts one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavrin/space.h"

constexpr int LARGETABLE = 65536;
constexpr int SMALLTABLE = 256;
enum : uint16_t { MARKER_LARGE = 0, MARKER_SMALL = 4 };

// One entry of a symbol table; a table is a block of entries.
struct symbol {
    char* name;     // counted string; empty entries hold the shared empty name or none
    space* value;   // the space of the value holder; none in an empty entry
    symbol* next;   // chain successor, in a block of its own
    uint16_t marker;
};

// One link of a scope chain, in a block of its own. A pushed record holds a
// reference on its table; the base record (count -1) does not.
struct scope {
    symbol* table;
    int64_t count;
    scope* outer;
    scope* inner;
    symbol** boundary;  // the `table` field of the last record a search looks in
};

extern const char emptyname[];  // shared, never counted

// The mark of a detached holder, in the field a name cell keeps its scope
// code in; an assignment overwrites the whole holder and clears it.
constexpr uint16_t DETACHED = 1;
inline bool detached(const space* holder) {
    return holder && holder->rank == RANK_ADDRESS && holder->flags == 0 && holder->locals == DETACHED;
}
extern symbol fixedsyms[8];     // 2: #IO, 6: #CT

// The number of entries of a table, read from its first entry's marker.
size_t tablesize(const symbol* table);
inline bool unnamed(const symbol* entry) {
    return entry->name == nullptr || entry->name == emptyname;
}

symbol* makehashtab();
symbol* makesmallhashtab();

// Behind a table's entries lies one mark per page of entries, set when a
// name first comes to that page: a large table is touched only where names
// are, and a walk over its entries skips the pages that never held one.
constexpr size_t PAGEENTRIES = 4096 / sizeof(symbol);
inline unsigned char* pagemarks(symbol* table) {
    return reinterpret_cast<unsigned char*>(table + tablesize(table));
}

// Calls `visit` with each home entry of the marked pages, named or not.
template <class VISIT> void eachhome(symbol* table, VISIT visit) {
    size_t size = tablesize(table);
    const unsigned char* marks = pagemarks(table);
    for (size_t page = 0; page * PAGEENTRIES < size; page++)
        if (marks[page])
            for (size_t i = page * PAGEENTRIES; i < (page + 1) * PAGEENTRIES && i < size; i++)
                visit(&table[i]);
}
// Find or insert; none for an empty name. "#IO" and "#CT" give their fixed
// entries, bound to the system variables of `quads`.
symbol* hashtab(symbol* table, char* name);
symbol* smallhashtab(symbol* table, char* name);
// Lookup only.
symbol* checkhash(symbol* table, const char* name);
symbol* checksmallhash(symbol* table, const char* name);
// Release an entry and its chain; every entry of a table; one symbol. A
// released value's holder is left unbound (rank ADDRESS, flags 0) and, but
// for a system variable's, detached: cells still bound to it look their
// name up again, and find the symbol that has it now, if any.
void subwipe(symbol* entry);
void hashwipe(symbol* table);
void forgethash(symbol* entry);

// The base record of a context's large table.
scope* makemeaning(symbol* table);
// The scope to use from now on: the same record counted up when the table
// is its own, else a new inner record, which takes its own reference on the
// table (the caller keeps the one it holds).
scope* pushtable(scope* current, symbol* table);
// The scope to use after leaving one level. The base record is never left.
scope* popsymtabs(scope* current);
// Resolve through the chain up to the boundary; meaning inserts a missing
// name into the innermost table. table_out receives the table that holds it.
symbol* meaning(scope* current, char* name, symbol** table_out);
symbol* checkmeaning(scope* current, const char* name);
// Search outward until the stop table has been searched.
symbol* getsymandtab(scope* current, const char* name, symbol** table_out, symbol* stop);
// The symbol that a word's spelling finds through the chain up to its
// boundary, when it holds a value (a function among them): only such a name
// takes the place of a built-in word. One that a lookup made and nothing
// set, or one forgotten, leaves the word as it is. What the text being read
// makes before the word (its locals, the names it sets) is not known here:
// the reader and the writers of program text look at that themselves.
symbol* wordtaker(scope* current, const char* spelling);

// The system variables read by kind: #IO as an integer and #CT as a real
// (a complex one by its real part), whatever numeric kind they were
// assigned; the defaults when they hold no number.
int64_t indexorigin(const space* quads);
double comparisontolerance(const space* quads);
