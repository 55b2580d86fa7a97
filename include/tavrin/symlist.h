// Listing the names of a table, and saving a scope's symbols as program text.
#pragma once

#include <cstdio>

#include "tavrin/space.h"

struct scope;
struct sentencemeasure;

// Appends to the vector on *top, as character-vector subarrays, the names
// of the scope's innermost table that begin with c, in table order. The
// caller has put an empty vector there whose data block has room for one
// element.
void list_symbols(space** top, scope* current, char c);
// Writes every bound symbol from the scope out to its base as program text
// that sets the same names to the same values, then ends the text. A
// sentence ends after 257 symbols of one table, and sooner where the next
// symbol's cells would not fit in it by the reader's measure.
void remember(FILE* stream, scope* current, const sentencemeasure& measure);
