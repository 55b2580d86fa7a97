// Counted strings.
#include "tavrin/support.h"

#include <cstring>

#include "tavrin/space.h"

char* stringdup(const char* text) { return stringcat(text, ""); }

char* stringcat(const char* first, const char* second) {
    size_t a = std::strlen(first), b = std::strlen(second);
    char* joined = static_cast<char*>(newblock(a + b + 1));
    std::memcpy(joined, first, a);
    std::memcpy(joined + a, second, b + 1);
    return joined;
}
