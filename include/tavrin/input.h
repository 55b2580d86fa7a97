// Standard input is shared by the translator and the console instructions
// (INPUT, QUOTEDIN, WAIT). Every reader takes its bytes through here, one
// at a time, so that none holds bytes that another one should see.
#pragma once

#include <cstdio>

// The next byte of stream as an unsigned char, or EOF at its end. Only the
// interpreter thread reads: the stream needs no lock of its own.
inline int inputbyte(FILE* stream) { return getc_unlocked(stream); }
// The next byte of standard input, or EOF.
inline int consolebyte() { return inputbyte(stdin); }
// After a read for an instruction or the Inspect prompt: an end of input
// typed at a terminal ends that read only, and the session reads on, where
// a file or a pipe has nothing more.
void readon();
