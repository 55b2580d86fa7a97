// Counted strings and small support routines.
#pragma once

// A new counted string holding a copy of text.
char* stringdup(const char* text);
// A new counted string holding first followed by second.
char* stringcat(const char* first, const char* second);
// Prints the elapsed-time line of a sentence (option -t).
void writetime();
void initinstrlens();
