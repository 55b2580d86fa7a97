// The value printer and the cell listing.
#pragma once

#include <cstdio>

#include "tavrin/space.h"

struct sentencemeasure;

enum : int { DISPLAY = 0, PRECISE = 1 };

// Writes prefix, then the space, in display or precise mode. The space is
// the caller's descriptor by value; the printer never writes into the
// blocks it shares.
void disass(FILE* stream, const char* prefix, int depth, int precise, space s);
// disass in display mode at depth 0, with PrintOut set around it.
void dump(FILE* stream, const char* prefix, space s);
// Every stack entry from first to last in precise mode, each followed by a
// newline, in as many sentences as the reader's measure asks, then ".\n".
void dumpstack(FILE* stream, space* first, space* last, const sentencemeasure& measure);

// Shared by the value printer and the cell listing.
// A cell (rank -9 to -1): the listing form in display mode at depth 0,
// the source form otherwise.
void listcell(FILE* stream, int depth, int precise, const space& cell);
// The prefixes that made a value or a reference conditional, as written.
void writeguards(FILE* stream, uint32_t flags);
// Three blanks per unit; nothing for units of 0 or less.
void indentation(FILE* stream, int units);
// A counted string whole, a NUL inside it included; nothing for none.
void writecounted(FILE* stream, const char* counted);
