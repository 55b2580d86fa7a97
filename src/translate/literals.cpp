// Numeric literals: integers, reals, cartesian and polar complex numbers,
// quaternions and octonions, bit literals and bit characters. The same
// forms inside a vector literal become its elements (vectors.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tavrin/exception.h"
#include "tavrin/math.h"
#include "translate/literals.h"
#include "translate/translator.h"


// The literal's text with every high minus turned into "-".
static std::string plaintext(const char* text) {
    std::string t(text);
    for (char& c : t)
        if (static_cast<unsigned char>(c) == 0xAF) c = '-';
    return t;
}

static bool isdigitat(const std::string& t, size_t p) {
    return p < t.size() && t[p] >= '0' && t[p] <= '9';
}

static size_t skipdigits(const std::string& t, size_t p) {
    while (isdigitat(t, p)) p++;
    return p;
}

// One part of a number from position p on, which moves past it. The rules
// have already checked the form; only the letters inside the written forms
// of infinity and NaN must not be taken for joining letters.
static double numberpart(const std::string& t, size_t& p) {
    size_t start = p;
    if (p < t.size() && t[p] == '-') p++;
    bool special = false;
    for (const char* word : {"Infinity", "Inf", "inf", "NaN", "nan"}) {
        size_t n = std::strlen(word);
        if (t.compare(p, n, word) == 0) {
            p += n;
            special = true;
            break;
        }
    }
    if (!special) {
        p = skipdigits(t, p);
        if (p < t.size() && t[p] == '.') p = skipdigits(t, p + 1);
    }
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
        size_t q = p + 1;
        if (q < t.size() && (t[q] == '-' || t[q] == '+')) q++;
        if (isdigitat(t, q)) p = skipdigits(t, q);
    }
    return std::strtod(t.substr(start, p - start).c_str(), nullptr);
}

double numbervalue(const char* text) { return std::strtod(plaintext(text).c_str(), nullptr); }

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

element realelement(const char* text) {
    element e{};
    e.kind = REAL;
    e.form = FORM_NUMBER;
    std::string t = plaintext(text);
    size_t p = 0;
    e.value.real = numberpart(t, p);
    return e;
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

element cartesianelement(const char* text, uint32_t kind) {
    std::string t = plaintext(text);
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
    c[0] = numberpart(t, p);
    while (p < t.size()) {
        int index = t[p++] - 'i' + 1;
        c[index] = numberpart(t, p);
    }
    element e = hypercomplex(kind, c);
    e.form = form;
    e.attributes = attributes;
    return e;
}

// The marks "d" and "r" stand before the magnitude, in either order.
element polarelement(const char* text, uint32_t kind) {
    std::string t = plaintext(text);
    size_t p = 0;
    uint16_t attributes = 0;
    for (; t[p] == 'd' || t[p] == 'r'; p++) attributes |= t[p] == 'd' ? DEGREES : RMARK;
    double polar[8] = {};
    polar[0] = numberpart(t, p);
    while (p < t.size()) {
        int index = t[p++] - 'p' + 1;
        polar[index] = numberpart(t, p);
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

void integerliteral(const char* text) { emit(scalarcell(numberelement(numbervalue(text)))); }

void realliteral(const char* text) { emit(scalarcell(realelement(text))); }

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
