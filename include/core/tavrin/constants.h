// The named constants: the words that stand for a number. The reader takes
// each of them alone and inside a vector literal, and the writers of
// program text write a named element by its name only when the reader
// takes that name back as the same element.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavrin/space.h"

struct namedconstant {
    const char* word;
    uint32_t kind;    // REAL or INTEGER
    uint16_t form;
    double value;     // an integer's value, exactly
    bool negatable;   // "-" before the word gives the negated value
};

// The constant that the text spells, "-" first for a negated one, or none.
const namedconstant* findconstant(const char* text, size_t length);
// The element that the text of a constant gives: its kind, form and value,
// NAMED, and no name yet.
element constantelement(const namedconstant& c, bool negated);
// Whether the element, written by its name, is read back as itself.
bool readsbackbyname(const element& e);
// The words of the list, for the tests that go through it.
const namedconstant* constantsbegin();
const namedconstant* constantsend();
