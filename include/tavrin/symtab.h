// Symbol tables, scopes and name resolution.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

constexpr int LARGETABLE = 65536;
constexpr int SMALLTABLE = 256;
enum : uint16_t { MARKER_LARGE = 0, MARKER_SMALL = 4 };

// One entry of a symbol table; a table is a block of entries.
struct symbol {
    char* name;     // counted string; empty entries hold the shared empty name
    space* value;   // the space of the value holder; none in an empty entry
    symbol* next;   // chain successor, in a block of its own
    uint16_t marker;
};

// One link of a scope chain, in a block of its own.
struct scope {
    symbol* table;
    int64_t count;
    scope* outer;
    scope* inner;
    symbol** boundary;  // the `table` field of the last record a search looks in
};

extern const char emptyname[];  // shared, never counted
extern symbol fixedsyms[8];     // 2: #IO, 6: #CT

symbol* makehashtab();
symbol* makesmallhashtab();
symbol* hashtab(symbol* table, char* name);       // find or insert; takes over one reference of name
symbol* smallhashtab(symbol* table, char* name);
symbol* checkhash(symbol* table, const char* name);
symbol* checksmallhash(symbol* table, const char* name);
void subwipe(symbol* entry);
void hashwipe(symbol* table);
void forgethash(symbol* entry);

scope* makemeaning(symbol* table);
scope* pushtable(scope* current, symbol* table);
scope* popsymtabs(scope* current);
symbol* meaning(scope* current, char* name, symbol** table_out);
symbol* checkmeaning(scope* current, const char* name);
symbol* getsymandtab(scope* current, const char* name, symbol** table_out, symbol* stop);
