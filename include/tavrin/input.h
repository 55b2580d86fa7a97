// Standard input is shared by the translator and the console instructions
// (INPUT, QUOTEDIN, WAIT). Every reader takes its bytes through here, one
// at a time, so that none holds bytes that another one should see.
#pragma once

#include <cstddef>
#include <cstdio>

// The next byte of stream as an unsigned char, or EOF at its end.
int inputbyte(FILE* stream);
// Gives bytes that were read from the stream back to it: the next reads
// take them first, in their order.
void unreadbytes(FILE* stream, const char* bytes, size_t count);
// Lets go of what was given back to a stream that is about to close.
void dropunread(FILE* stream);
// The next byte of standard input, or EOF.
inline int consolebyte() { return inputbyte(stdin); }
// After a read for an instruction or the Inspect prompt: an end of input
// typed at a terminal ends that read only, and the session reads on, where
// a file or a pipe has nothing more.
void readon();
