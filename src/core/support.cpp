// Counted strings and small support routines.
#include "tavrin/support.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/space.h"

// Builds counted strings in blocks from newblock and reads their length back from the block
// header, so stringlength needs a pointer to the start of such a block. The rest prints elapsed
// time and fills the instruction length table.
char* stringdup(const char* text) { return stringdup(text, std::strlen(text)); }

char* stringdup(const char* text, size_t length) {
    char* copy = static_cast<char*>(newblock(length + 1));  // zero-filled: the NUL is there
    std::memcpy(copy, text, length);
    return copy;
}

char* stringcat(const char* first, const char* second) {
    size_t a = std::strlen(first), b = std::strlen(second);
    char* joined = static_cast<char*>(newblock(a + b + 1));
    std::memcpy(joined, first, a);
    // The extra byte brings the NUL of the second string along.
    std::memcpy(joined + a, second, b + 1);
    return joined;
}

// The recorded length takes in the NUL: "abc" fills 4 bytes and gives 3.
size_t stringlength(const char* counted) { return header_of(counted)->length - 1; }

void writetime() {
    if (!performance) tval = walltime();  // the performance lines took it already
    std::fputs("\n--> ", stdout);
    double elapsed = tval - prevtime;  // the wall clock may step back
    // Whole microseconds: 61.5 seconds becomes 61500000 and prints as 01.01 500mS 000uS.
    uint64_t d = elapsed > 0 ? static_cast<uint64_t>(elapsed * 1000000) : 0;
    std::printf("\t\xE4"
                "t = %.2ld.%.2ld %.3ldmS %.3lduS\n",
                static_cast<long>(d / 60000000), static_cast<long>(d % 60000000 / 1000000),
                static_cast<long>(d % 1000000 / 1000), static_cast<long>(d % 1000));
    // Reading the clock again after printing keeps the output's own time out of the next interval.
    tval = prevtime = walltime();
}

void initinstrlens() {
    // The last opcode gets no length here.
    for (int opcode = 0; opcode < OPCODES - 1; opcode++)
        Instructionlengths[opcode] = static_cast<unsigned char>(std::strlen(Instructions[opcode]) + 1);
}
