// Elements of numeric literals, shared by the scalar literals and the
// elements of vector literals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tavrin/space.h"

// The value of a decimal number's text (its high minus read as "-").
double numbervalue(const char* text, size_t length);
inline double numbervalue(const char* text) { return numbervalue(text, std::strlen(text)); }
// An integer element within the integer range, else a real (FORM_NUMBER).
element numberelement(double value);
element realelement(const char* text, size_t length);
// A number of the integer or the real form that the scanner reads, a sign,
// digits, a point and an exponent: its element as its literal gives it, and
// true; false for any other text.
bool plainelement(const char* text, size_t length, element* e);
// A complex, quaternion or octonion element of a cartesian literal.
element cartesianelement(const char* text, uint32_t kind);
// A complex, quaternion or octonion element of a polar literal.
element polarelement(const char* text, uint32_t kind);
// The bits of a "0#" literal's digits: leading zeros dropped, at most limit
// digits used. True when there were more.
bool bitdigits(const char* digits, size_t length, size_t limit, uint64_t* value);
// The integer element of FORM_BINARY of "0#" and its digits, which it is
// inside a vector literal; toolong above 32 digits.
element bitelement(const char* text, bool* toolong);
// The ascii element of a backquoted bit character; toolong above 8 digits.
element bitcharacterelement(const char* text, bool* toolong);
// A scalar cell holding the element.
space scalarcell(element e);
