// The value printer and the cell listing.
#pragma once

#include <cstdio>

#include "tavrin/space.h"

enum : int { DISPLAY = 0, PRECISE = 1 };

// Writes prefix, then the space, in display or precise mode. The space is
// the caller's descriptor by value; the printer may simplify the kind of
// numbers in the data block it shares, never the caller's descriptor.
void disass(FILE* stream, const char* prefix, int depth, int precise, space s);
// disass in display mode at depth 0, with PrintOut set around it.
void dump(FILE* stream, const char* prefix, space s);
// Every stack entry from first to last in precise mode, each followed by a
// newline, then ".\n".
void dumpstack(FILE* stream, space* first, space* last);
