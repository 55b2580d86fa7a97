// Version, build and internals texts; flag-word and descriptor dumps.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tavrin/space.h"

// The version text, a new counted string that the caller drops.
char* version();
// The build description (platform, build time, compile command), a new
// counted string that the caller drops.
char* system_architecture();
// The report of structure sizes and number limits (option -vv).
void internals(FILE* stream = stdout);
// The names of the set bits of a flag word, then a newline.
void detail_type(uint32_t flags, FILE* stream = stdout);
// A description of one space: flags, kind, counts, shape and its print.
void at(const space& s, FILE* stream = stdout);
// The count of the block whose payload is given; -777 for none.
int64_t refr(const void* payload);
