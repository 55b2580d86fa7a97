// The one reader of standard input and of source files.
#include "tavrin/input.h"

#include <unistd.h>

void readon() {
    if (std::feof(stdin) && isatty(fileno(stdin))) std::clearerr(stdin);
}
