// Numeric literals: integers, reals, cartesian and polar complex numbers,
// quaternions and octonions, bit literals and bit characters. The same
// forms inside a vector literal become its elements (vectors.cpp).
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tavrin/exception.h"
#include "tavrin/math.h"
#include "literals.h"
#include "translator.h"


static bool isdigitat(const char* t, size_t n, size_t p) { return p < n && t[p] >= '0' && t[p] <= '9'; }

static size_t skipdigits(const char* t, size_t n, size_t p) {
    while (isdigitat(t, n, p)) p++;
    return p;
}

static bool isminus(char c) { return c == '-' || static_cast<unsigned char>(c) == 0xAF; }

// The number that length bytes of text write, every high minus read as
// "-". The standard reader takes the usual forms exactly; what lies beyond
// the range of the doubles goes to strtod, which gives the infinity or the
// zero of its side.
static double decimal(const char* text, size_t length) {
    double value = 0;
    if (!std::memchr(text, 0xAF, length)) {
        auto [end, error] = std::from_chars(text, text + length, value);
        if (error == std::errc() && end == text + length) return value;
    }
    std::string plain(text, length);
    for (char& c : plain)
        if (isminus(c)) c = '-';
    auto [end, error] = std::from_chars(plain.data(), plain.data() + length, value);
    if (error != std::errc() || end != plain.data() + length) value = std::strtod(plain.c_str(), nullptr);
    return value;
}

// One part of a number from position p on, which moves past it. The rules
// have already checked the form; only the letters inside the written forms
// of infinity and NaN must not be taken for joining letters.
static double numberpart(const char* t, size_t n, size_t& p) {
    size_t start = p;
    if (p < n && isminus(t[p])) p++;
    bool special = false;
    bool letter = p < n && (t[p] == 'I' || t[p] == 'i' || t[p] == 'N' || t[p] == 'n');
    for (const char* word : {"Infinity", "Inf", "inf", "NaN", "nan"}) {
        if (!letter) break;
        size_t w = std::strlen(word);
        if (n - p >= w && std::memcmp(t + p, word, w) == 0) {
            p += w;
            special = true;
            break;
        }
    }
    if (!special) {
        p = skipdigits(t, n, p);
        if (p < n && t[p] == '.') p = skipdigits(t, n, p + 1);
    }
    if (p < n && (t[p] == 'e' || t[p] == 'E')) {
        size_t q = p + 1;
        if (q < n && (isminus(t[q]) || t[q] == '+')) q++;
        if (isdigitat(t, n, q)) p = skipdigits(t, n, q);
    }
    return decimal(t + start, p - start);
}

double numbervalue(const char* text, size_t length) { return decimal(text, length); }

element numberelement(double value) {
    element e{};
    e.form = FORM_NUMBER;
    if (std::fabs(value) <= static_cast<double>(INTEGER_LIMIT)) {
        e.kind = INTEGER;
        e.value.integer = static_cast<int64_t>(value);
    } else {
        e.kind = REAL;
        e.value.real = value;
    }
    return e;
}

element realelement(const char* text, size_t length) {
    element e{};
    e.kind = REAL;
    e.form = FORM_NUMBER;
    size_t p = 0;
    e.value.real = numberpart(text, length, p);
    return e;
}

// A number of the plain forms read from its text: its digits as an
// integer (the first 19 significant ones), the power of ten of the last of
// those, and its kind of number; false for any other text.
struct plainparts {
    uint64_t mantissa = 0;
    int digits = 0;  // significant digits
    int power = 0;
    bool negative = false, real = false;
};

static size_t plaindigits(const char* t, size_t n, size_t p, plainparts& x, bool fraction) {
    uint64_t mantissa = x.mantissa;
    int digits = x.digits, power = x.power;
    for (; p < n; p++) {
        unsigned digit = static_cast<unsigned char>(t[p]) - unsigned{'0'};
        if (digit >= 10) break;
        if (digits < 19) {
            mantissa = mantissa * 10 + digit;
            power -= fraction;
        } else {
            power += !fraction;
        }
        digits += mantissa != 0;
    }
    x.mantissa = mantissa;
    x.digits = digits;
    x.power = power;
    return p;
}

static bool plainread(const char* t, size_t n, plainparts& x) {
    size_t p = 0;
    x.negative = n > 0 && isminus(t[0]);
    if (x.negative) p++;
    size_t first = p;
    p = plaindigits(t, n, p, x, false);
    x.real = p < n && t[p] == '.';
    if (x.real) {
        size_t point = ++p;
        p = plaindigits(t, n, p, x, true);
        if (p == point) return false;  // digits after the point
    } else if (p == first) {
        return false;  // digits before none
    }
    if (p < n && (t[p] == 'e' || t[p] == 'E')) {
        size_t q = ++p;
        bool below = q < n && isminus(t[q]);
        if (q < n && (below || t[q] == '+')) q++;
        int exponent = 0;
        for (p = q; p < n && static_cast<unsigned>(t[p] - '0') < 10; p++)
            if (exponent < 100000) exponent = exponent * 10 + (t[p] - '0');
        if (p == q) return false;
        x.power += below ? -exponent : exponent;
        x.real = x.real || below;
    }
    return p == n;
}

// Digits and a power of ten that a double holds exactly give the value by
// one rounding; the standard reader takes every other number.
static double plainvalue(const plainparts& x, const char* t, size_t n) {
    double value;
    if (x.digits <= 19 && x.mantissa < (uint64_t{1} << 53) && x.power >= -22 && x.power <= 22)
        value = x.power < 0 ? static_cast<double>(x.mantissa) / EXACTTENS[-x.power]
                            : static_cast<double>(x.mantissa) * EXACTTENS[x.power];
    else
        value = std::fabs(decimal(t, n));
    return x.negative ? -value : value;
}

// A complex number of two plain parts joined by "i", after "#" and "r" when
// they are written.
static bool plaincomplex(const char* t, size_t n, element* e) {
    size_t p = 0;
    uint16_t form = FORM_CARTESIAN, attributes = 0;
    if (p < n && t[p] == '#') {
        form = FORM_NUMBER;
        p++;
    }
    if (p < n && t[p] == 'r') {
        attributes = RMARK;
        p++;
    }
    const auto* joint = static_cast<const char*>(std::memchr(t + p, 'i', n - p));
    if (!joint) return false;
    size_t left = static_cast<size_t>(joint - t) - p, right = n - p - left - 1;
    plainparts re, im;
    if (!plainread(t + p, left, re) || !plainread(joint + 1, right, im)) return false;
    *e = element{};
    e->kind = COMPLEX;
    e->form = form;
    e->attributes = attributes;
    e->value.complex_[0] = plainvalue(re, t + p, left);
    e->value.complex_[1] = plainvalue(im, joint + 1, right);
    return true;
}

bool plainelement(const char* t, size_t n, element* e) {
    if (std::memchr(t, 'i', n)) return plaincomplex(t, n, e);
    plainparts x;
    if (!plainread(t, n, x)) return false;
    *e = element{};
    e->form = FORM_NUMBER;
    if (!x.real && x.power == 0 && x.mantissa <= static_cast<uint64_t>(INTEGER_LIMIT)) {
        e->kind = INTEGER;
        e->value.integer = x.negative ? -static_cast<int64_t>(x.mantissa) : static_cast<int64_t>(x.mantissa);
        return true;
    }
    double value = plainvalue(x, t, n);
    if (!x.real) {
        *e = numberelement(value);
        return true;
    }
    e->kind = REAL;
    e->value.real = value;
    return true;
}

// Stores up to eight components as an element of the kind.
static element hypercomplex(uint32_t kind, const double* c) {
    element e{};
    e.kind = kind;
    if (kind == COMPLEX) {
        e.value.complex_[0] = c[0];
        e.value.complex_[1] = c[1];
    } else if (kind == QUATERNION) {
        for (int i = 0; i < 4; i++) e.quaternion[i] = c[i];
    } else {
        e.value.octonion = newoctonion();
        for (int i = 0; i < 8; i++) e.value.octonion[i] = c[i];
    }
    return e;
}

element cartesianelement(const char* t, uint32_t kind) {
    size_t n = std::strlen(t);
    size_t p = 0;
    uint16_t form = FORM_CARTESIAN, attributes = 0;
    if (t[p] == '#') {
        form = FORM_NUMBER;
        p++;
    }
    if (t[p] == 'r') {
        attributes = RMARK;
        p++;
    }
    double c[8] = {};
    c[0] = numberpart(t, n, p);
    while (p < n) {
        int index = t[p++] - 'i' + 1;
        c[index] = numberpart(t, n, p);
    }
    element e = hypercomplex(kind, c);
    e.form = form;
    e.attributes = attributes;
    return e;
}

// The marks "d" and "r" stand before the magnitude, in either order.
element polarelement(const char* t, uint32_t kind) {
    size_t n = std::strlen(t);
    size_t p = 0;
    uint16_t attributes = 0;
    for (; t[p] == 'd' || t[p] == 'r'; p++) attributes |= t[p] == 'd' ? DEGREES : RMARK;
    double polar[8] = {};
    polar[0] = numberpart(t, n, p);
    while (p < n) {
        int index = t[p++] - 'p' + 1;
        polar[index] = numberpart(t, n, p);
    }
    double c[8] = {};
    int parts = kind == COMPLEX ? 2 : kind == QUATERNION ? 4 : 8;
    cartesianpolar(c, polar, parts, attributes & DEGREES);
    element e = hypercomplex(kind, c);
    e.form = FORM_POLAR;
    e.attributes = attributes;
    return e;
}

bool bitdigits(const char* digits, size_t length, size_t limit, uint64_t* value) {
    size_t first = 0;
    while (first < length && digits[first] == '0') first++;
    size_t used = length - first;
    bool toolong = used > limit;
    if (toolong) used = limit;
    uint64_t v = 0;
    for (size_t i = 0; i < used; i++) v = v << 1 | (digits[first + i] == '1');
    *value = v;
    return toolong;
}

space scalarcell(element e) {
    space cell{};
    cell.rank = 0;
    cell.flags = ISSCALAR | kindbit(e.kind);
    cell.elements = 1;
    cell.data_pointer = newelements(1);
    cell.data_pointer[0] = e;
    return cell;
}

void integerliteral(const char* text, size_t length) {
    emit(scalarcell(numberelement(numbervalue(text, length))));
}

void realliteral(const char* text, size_t length) { emit(scalarcell(realelement(text, length))); }

void cartesianliteral(const char* text, uint32_t kind) {
    emit(scalarcell(cartesianelement(text, kind)));
}

void polarliteral(const char* text, uint32_t kind) { emit(scalarcell(polarelement(text, kind))); }

element bitelement(const char* text, bool* toolong) {
    uint64_t value;
    *toolong = bitdigits(text + 2, std::strlen(text + 2), 32, &value);
    element e{};
    e.kind = INTEGER;
    e.form = FORM_BINARY;
    e.value.integer = static_cast<int64_t>(value);
    return e;
}

// Alone, "0#" with at most eight digits written is a character.
void bitliteral(const char* text) {
    bool toolong;
    element e = bitelement(text, &toolong);
    if (std::strlen(text + 2) <= 8) {
        e.kind = ASCII;
        e.value.ascii = static_cast<unsigned char>(e.value.integer);
    }
    space cell = scalarcell(e);
    if (toolong) exception(809, nullptr, &cell);
    emit(cell);
}

element bitcharacterelement(const char* text, bool* toolong) {
    const char* digits = text + 3;  // after the backquote and "0#"
    uint64_t value;
    *toolong = bitdigits(digits, std::strlen(digits) - 1, 8, &value);
    element e{};
    e.kind = ASCII;
    e.form = FORM_BINARY;
    e.value.ascii = static_cast<unsigned char>(value);
    return e;
}

void bitcharacter(const char* text) {
    bool toolong;
    space cell = scalarcell(bitcharacterelement(text, &toolong));
    if (toolong) exception(810, nullptr, &cell);
    emit(cell);
}
