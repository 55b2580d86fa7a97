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
// Powers of ten that a double holds exactly.
inline constexpr double EXACTTENS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The digits of a token read so far, with a sign and a point among them, as
// long as it is nothing else: most numbers of a literal need no other look.
struct simplenumber {
    uint64_t mantissa = 0;
    int digits = 0;  // digits read: the mantissa holds them up to 19
    int point = -1;  // digits before the point, when there is one
    bool negative = false, simple = true;
    // Takes the byte at `at` of the token: false, leaving the number as it
    // was, for a byte that none of its forms holds there.
    bool takes(int at, unsigned char c) {
        unsigned digit = c - unsigned{'0'};
        if (digit < 10) {
            mantissa = mantissa * 10 + digit;
            digits++;
        } else if (c == '.' && point < 0) {
            point = digits;
        } else if (at == 0 && (c == '-' || c == 0xAF)) {
            negative = true;
        } else {
            return false;
        }
        return true;
    }
    void take(int at, unsigned char c) {
        if (!takes(at, c)) simple = false;
    }
    // Whether it is one of the forms that it covers: digits, or digits on
    // both sides of a point.
    bool covered() const { return simple && digits > 0 && digits <= 18 && point != 0 && point != digits; }
    // Its value, when it is covered and a double holds its digits exactly.
    bool real(double* value) const;
    // Its element, when it is covered and exact.
    bool element(::element* e) const;
};

// In line: the reader's loop then keeps the number in registers.
inline bool simplenumber::real(double* value) const {
    int fraction = point < 0 ? 0 : digits - point;
    if (!covered() || mantissa >= (uint64_t{1} << 53) || fraction > 22) return false;
    double magnitude = static_cast<double>(mantissa) / EXACTTENS[fraction];
    *value = negative ? -magnitude : magnitude;
    return true;
}

inline bool simplenumber::element(::element* e) const {
    *e = ::element{};
    e->form = FORM_NUMBER;
    if (point < 0 && covered()) {
        if (mantissa > static_cast<uint64_t>(INTEGER_LIMIT)) return false;
        e->kind = INTEGER;
        e->value.integer = negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa);
        return true;
    }
    e->kind = REAL;
    return real(&e->value.real);
}

// A number of the integer or the real form that the scanner reads, a sign,
// digits, a point and an exponent, or a complex number of two such parts:
// its element as its literal gives it, and true; false for any other text.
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
