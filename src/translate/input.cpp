// The one reader of standard input and of source files.
#include "tavrin/input.h"

#include <unistd.h>

int inputbyte(FILE* stream) { return getc(stream); }

void readon() {
    if (std::feof(stdin) && isatty(fileno(stdin))) std::clearerr(stdin);
}
