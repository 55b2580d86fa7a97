// The value printer and the cell listing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "tavrin/space.h"

struct scope;

// What reads program text back: the names it is read among, and the
// scanner's test of whether a plain name written bare reads back as that
// name. The writers of program text set it while they print; the forms for
// people have none.
struct textreader {
    scope* names = nullptr;
    bool (*readsasname)(const char* name, size_t length) = nullptr;
};
// The reader of the program text printed while it lives.
struct readingby {
    explicit readingby(const textreader& by);
    ~readingby();
    readingby(const readingby&) = delete;
    readingby& operator=(const readingby&) = delete;
    textreader before;
};

enum : int { DISPLAY = 0, PRECISE = 1 };

// Writes prefix, then the space, in display or precise mode. The space is
// the caller's descriptor by value; the printer never writes into the
// blocks it shares.
void disass(FILE* stream, const char* prefix, int depth, int precise, space s);
// disass at depth 0 with PrintOut set while it prints. An unwind out of it
// leaves PrintOut set, so that the error exit knows a value failed to show.
void printout(FILE* stream, const char* prefix, int precise, const space& value);
// printout in display mode.
void dump(FILE* stream, const char* prefix, space s);
// printout with no prefix, clearing PrintOut when it unwinds too: a value
// printed into a stream fails as the instruction that prints it.
void printinto(FILE* stream, int precise, const space& value);
// printinto in precise mode, for text that goes on from what its line
// holds already (APPEND): #NIL has a blank before it and no line end, as
// among the words of a program, where it stands alone on a line.
void printappended(FILE* stream, const space& value);
// Every stack entry from first to last in precise mode, each followed by a
// newline, in sentences of room cells: an entry that fits in no more than
// the rest of a sentence is written there, else from the next one on; then
// ".\n".
void dumpstack(FILE* stream, space* first, space* last, int room);
// The cells of the program text that pushes the value, as the printer
// writes it at the top of a sentence.
int programcells(const space& value);

// Shared by the value printer and the cell listing.
// A cell (rank -9 to -1): the listing form in display mode at depth 0,
// the source form otherwise.
void listcell(FILE* stream, int depth, int precise, const space& cell);
// The prefixes that guard a cell of any kind, written so that they read
// back as the same chain.
void writeguards(FILE* stream, const space& cell);
// The word, after "::" where a name of the reader's could take it, so that
// it reads back as the built-in word.
void writebuiltin(FILE* stream, const char* word, size_t length);
// The same word as text.
std::string builtinword(const char* word);
// Three blanks per unit; nothing for units of 0 or less.
void indentation(FILE* stream, int units);
// A counted string whole, a NUL inside it included; nothing for none.
void writecounted(FILE* stream, const char* counted);
