// Counted strings and small support routines.
#pragma once

#include <cstddef>

// A counted string is text and a NUL in a counted block (count 1 when made);
// the block records its length, so a NUL inside the text is kept.

// A new counted string holding a copy of text.
char* stringdup(const char* text);
// A new counted string holding the length bytes at text.
char* stringdup(const char* text, size_t length);
// A new counted string holding first followed by second.
char* stringcat(const char* first, const char* second);
// The length of a counted string, embedded NULs included.
size_t stringlength(const char* counted);
// Prints the elapsed-time line of a sentence (option -t).
void writetime();
// Fills Instructionlengths from the instruction names.
void initinstrlens();
