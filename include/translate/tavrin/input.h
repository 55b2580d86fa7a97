// Standard input is shared by the translator and the console instructions
// (INPUT, QUOTEDIN, WAIT). Every reader takes its bytes through here, one
// at a time, so that none holds bytes that another one should see. Only a
// source file's reader takes the bytes that its stream has read ahead in
// place, as getc would take them one by one.
#pragma once

#include <cstddef>
#include <cstdio>

// The next byte of a stream given back to it, or else its own.
int heldbyte(FILE* stream);
// How many streams hold bytes given back to them.
extern size_t holding;
// The next byte of stream as an unsigned char, or EOF at its end. Only the
// interpreter thread reads: the stream needs no lock of its own.
inline int inputbyte(FILE* stream) { return holding ? heldbyte(stream) : getc_unlocked(stream); }
// Gives bytes that were read from the stream back to it: the next reads
// take them first, in their order.
void unreadbytes(FILE* stream, const char* bytes, size_t count);
// Lets go of what was given back to a stream that is about to close.
void dropunread(FILE* stream);
// The bytes a stream has read ahead and not delivered yet: a window into
// its buffer (glibc's FILE keeps them from _IO_read_ptr to _IO_read_end).
struct readahead {
    const unsigned char* next;
    const unsigned char* end;
};
inline readahead bufferedbytes(FILE* stream) {
    return {reinterpret_cast<const unsigned char*>(stream->_IO_read_ptr),
            reinterpret_cast<const unsigned char*>(stream->_IO_read_end)};
}
// The window's bytes before next are delivered.
inline void delivered(FILE* stream, const unsigned char* next) {
    stream->_IO_read_ptr = reinterpret_cast<char*>(const_cast<unsigned char*>(next));
}
// The next byte of standard input, or EOF.
inline int consolebyte() { return inputbyte(stdin); }
// After a read for an instruction or the Inspect prompt: an end of input
// typed at a terminal ends that read only, and the session reads on, where
// a file or a pipe has nothing more.
void readon();
