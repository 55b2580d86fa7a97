// Deep reference counting: the space, code-table and element walks.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

void referencepoint(space* s);
void dereferencepoint(space* s);
void referencefun(space* code);
void dereferencefun(space* code);
void referencedataelems(element* elements, uint32_t count);
void dereferencedataelems(element* elements, uint32_t count);

// Releases every cell of a list up to the cell whose flags are 0.
void cleanup(space* cells);
// A private copy of a function's code table (count 1, references taken).
space* copyfun(space* function);
