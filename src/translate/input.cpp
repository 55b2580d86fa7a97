// The one reader of standard input and of source files.
#include "tavrin/input.h"

int inputbyte(FILE* stream) { return getc(stream); }
