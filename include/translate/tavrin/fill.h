// The translator's entry.
#pragma once

#include <cstddef>
#include <cstdio>

#include "tavrin/space.h"

struct scope;

// Cells a translation may write; the caller's area holds this many plus room
// for the END cell and the code-table cells around it.
constexpr int PROGRAMCELLS = 1024;
constexpr int AREACELLS = PROGRAMCELLS + 3;

// Translates one sentence from stream, or from *text when text is given,
// into area. Returns the number of cells written, END included, or 0 when
// the translation failed. Mode 0: a sentence to its end mark; 1: a newline
// also ends it (INPUT); 2: one line at the Inspect prompt.
int fill(space* area, scope* names, space* quads, FILE* stream, const char** text, int mode);

// Whether the name, written bare and followed by a blank, is read as a
// plain name: neither a word, a number nor a named constant begins there.
// While a translation is in progress the scanner cannot be asked, and the
// answer is no.
bool readsasname(const char* name, size_t length);
