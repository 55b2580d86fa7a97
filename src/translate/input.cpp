// The one reader of standard input and of source files.
#include "tavrin/input.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// Bytes taken from a stream and given back, in reading order, stream by
// stream: they come before the stream's own.
struct givenback {
    FILE* stream;
    std::string bytes;
};
static std::vector<givenback> held;
size_t holding = 0;

static std::vector<givenback>::iterator heldfor(FILE* stream) {
    return std::find_if(held.begin(), held.end(), [stream](const givenback& g) { return g.stream == stream; });
}

static void letgo(std::vector<givenback>::iterator own) {
    held.erase(own);
    holding = held.size();
}

int heldbyte(FILE* stream) {
    auto own = heldfor(stream);
    if (own == held.end()) return getc_unlocked(stream);
    int c = static_cast<unsigned char>(own->bytes.front());
    own->bytes.erase(0, 1);
    if (own->bytes.empty()) letgo(own);
    return c;
}

void unreadbytes(FILE* stream, const char* bytes, size_t count) {
    auto own = heldfor(stream);
    if (own == held.end()) {
        held.push_back({stream, std::string(bytes, count)});
        holding = held.size();
        return;
    }
    own->bytes.insert(0, bytes, count);
}

void dropunread(FILE* stream) {
    auto own = heldfor(stream);
    if (own != held.end()) letgo(own);
}

void readon() {
    if (std::feof(stdin) && isatty(fileno(stdin))) std::clearerr(stdin);
}
