// Listing the names of a table, and saving a scope's symbols as program text.
#pragma once

#include <cstdio>

#include "tavrin/space.h"

struct scope;

// Appends to the vector on *top, as character-vector subarrays, the names
// of the scope's innermost table that begin with c, in table order. The
// caller has put an empty vector there whose data block has room for one
// element.
void list_symbols(space** top, scope* current, char c);
// Writes every bound symbol from the scope out to its base as program text
// that sets the same names to the same values, then ends the text. A
// sentence of room cells ends after 257 symbols of one table, and sooner
// where the next symbol's cells would not fit in it.
void remember(FILE* stream, scope* current, int room);
