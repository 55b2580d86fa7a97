// Value keys: the compact text that stands for a value or a cell. Keys are
// the symbol names of AT, GET, DO and FORGET and of the result cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tavrin/space.h"

// Numbers in nibble digits ('@' + d); each appends and returns the count of
// characters it wrote.
size_t itox(std::string& out, int64_t v);      // least significant nibble first
size_t rtox(std::string& out, double x);       // exponent ':' mantissa
size_t realtox(std::string& out, double x);    // NaN, infinities, integral, else rtox

// Appends the key of s; level 0 for the value asked for, one more per
// nesting. Returns the new length of the key.
size_t TOAddr1(int level, std::string& key, space s);
// The key of s as a new counted string (NUL bytes inside it are kept).
char* TOAddr(space s);
