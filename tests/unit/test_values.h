// Values built by hand for the unit tests, the cells that run them, and the
// comparisons of what the instructions make of them.
#pragma once

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tavrin/instructions.h"
#include "tavrin/printer.h"
#include "tavrin/refderef.h"
#include "tavrin/space.h"
#include "tavrin/support.h"

// ------------------------------------------------------------ elements
// An element of a numeric or character kind from its parts.
inline element number(uint32_t kind, std::vector<double> parts, uint16_t form = FORM_NUMBER,
                      uint16_t attributes = 0) {
    element e{};
    e.kind = kind;
    e.form = form;
    e.attributes = attributes;
    switch (kind) {
    case ASCII: e.value.ascii = static_cast<unsigned char>(parts[0]); break;
    case UNICODE: e.value.unicode = static_cast<uint16_t>(parts[0]); break;
    case INTEGER: e.value.integer = static_cast<int64_t>(parts[0]); break;
    case REAL: e.value.real = parts[0]; break;
    case COMPLEX: e.value.complex_[0] = parts[0], e.value.complex_[1] = parts[1]; break;
    case QUATERNION: for (int i = 0; i < 4; i++) e.quaternion[i] = parts[i]; break;
    case OCTONION:
        e.value.octonion = newoctonion();
        for (int i = 0; i < 8; i++) e.value.octonion[i] = parts[i];
        break;
    }
    return e;
}

// Integers beyond the range of a double's exact parts go in directly.
inline element integer(int64_t v, uint16_t form = FORM_NUMBER) {
    element e = number(INTEGER, {0}, form);
    e.value.integer = v;
    return e;
}
inline element real(double v) { return number(REAL, {v}); }
inline element complexof(double re, double im, uint16_t form = FORM_NUMBER, uint16_t attributes = 0) {
    return number(COMPLEX, {re, im}, form, attributes);
}
inline element quaternion(double a, double b, double c, double d) { return number(QUATERNION, {a, b, c, d}); }
// An octonion with the parts first, first + 1, ... first + 7.
inline element octonion(double first) {
    std::vector<double> parts;
    for (int i = 0; i < 8; i++) parts.push_back(first + i);
    return number(OCTONION, parts);
}
// The element with the form and attributes given.
inline element formed(element e, uint16_t form, uint16_t attributes = 0) {
    e.form = form;
    e.attributes = attributes;
    return e;
}
// A character as the translator writes one: no form.
inline element character(unsigned char c) { return number(ASCII, {static_cast<double>(c)}, 0); }
inline element fileelement() {
    element e{};
    e.kind = FILEKIND;
    return e;
}
inline element named(element e, const char* name) {
    e.attributes |= NAMED;
    e.name = stringdup(name);
    return e;
}
// A subarray element holding the value.
inline element sub(space value) {
    element e{};
    e.kind = SUBARRAY;
    e.value.subarray = newholder();
    *e.value.subarray = value;
    return e;
}

// -------------------------------------------------------------- values
inline space scalar(element e) {
    space s{};
    s.elements = 1;
    s.data_pointer = newelements(1);
    s.data_pointer[0] = e;
    finishvalue(s);
    return s;
}

inline space array(std::vector<uint32_t> shape, std::vector<element> items) {
    space s{};
    s.rank = static_cast<int32_t>(shape.size());
    s.shape_pointer = newelements(shape.size());
    uint32_t n = 1;
    for (size_t a = 0; a < shape.size(); a++) {
        s.shape_pointer[a] = integer(shape[a]);
        n *= shape[a];
    }
    s.elements = n;
    if (n) {
        s.data_pointer = newelements(n);
        for (uint32_t i = 0; i < n; i++) s.data_pointer[i] = items[i];
    }
    finishvalue(s);
    return s;
}

inline space vec(std::vector<element> items) { return array({static_cast<uint32_t>(items.size())}, items); }
// A vector of n elements, the i-th made by make(i).
template <class Maker> inline space vecof(uint32_t n, Maker make) {
    std::vector<element> items;
    for (uint32_t i = 0; i < n; i++) items.push_back(make(i));
    return vec(items);
}

inline space ints(std::vector<int64_t> values) {
    std::vector<element> items;
    for (int64_t v : values) items.push_back(integer(v));
    return vec(items);
}

// A further holder of the same value, as a variable keeps one.
inline space share(const space& s) {
    space copy = s;
    referencepoint(&copy);
    return copy;
}

// Builds values or cells out of counted blocks it keeps, and drops every
// block it kept when it goes out of scope.
struct blockkeeper {
    std::vector<void*> blocks;
    ~blockkeeper() {
        for (void* block : blocks) dropblock(block);
    }
    template <class T> T* keep(T* block) {
        blocks.push_back(block);
        return block;
    }
};

// The integer vector (1) enclosed the given number of times.
inline space deep(uint32_t levels) {
    space value = ints({1});
    for (uint32_t i = 0; i < levels; i++) value = vec({sub(value)});
    return value;
}

// --------------------------------------------------------------- cells
// An OPERATOR cell, by default with the instruction's name as its text.
inline space operatorcell(uint16_t opcode, uint16_t second = 0, const char* text = nullptr) {
    space cell{};
    cell.rank = RANK_OPERATOR;
    cell.flags = ISOPERATOR;
    cell.text = stringdup(text ? text : Instructions[opcode]);
    cell.opcode = opcode;
    cell.second = second;
    return cell;
}

// --------------------------------------------------------- comparisons
// The numeric parts of an element (a character as its code).
inline std::vector<double> partsof(const element& e) {
    switch (e.kind) {
    case ASCII: return {static_cast<double>(e.value.ascii)};
    case INTEGER: return {static_cast<double>(e.value.integer)};
    case REAL: return {e.value.real};
    case COMPLEX: return {e.value.complex_[0], e.value.complex_[1]};
    case QUATERNION: return {e.quaternion[0], e.quaternion[1], e.quaternion[2], e.quaternion[3]};
    case OCTONION: return std::vector<double>(e.value.octonion, e.value.octonion + 8);
    default: return {};
    }
}

// The bits of a part, every NaN as one: no result shows a NaN's sign or
// payload (it prints as nan, keys as X, and matches every NaN), and which
// operand's NaN an operation passes on is the compiler's choice.
inline uint64_t partbits(double part) {
    return std::isnan(part) ? std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN())
                            : std::bit_cast<uint64_t>(part);
}

// Bit for bit, so that -0.0 counts; NaN is NaN.
inline bool sameparts(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); k++)
        if (partbits(a[k]) != partbits(b[k])) return false;
    return true;
}

// An element's kind, form, attributes and the bits of its parts, as text
// that tells any two elements apart that differ in them.
inline std::string bits(const element& e) {
    std::string text = "kind " + std::to_string(e.kind) + " form " + std::to_string(e.form) +
                       " attributes " + std::to_string(e.attributes);
    if (e.kind == UNICODE) return text + " " + std::to_string(e.value.unicode);
    for (double part : partsof(e)) text += " " + std::to_string(partbits(part));
    return text;
}

// Where two values differ in shape, flags (but the ignored ones) or any
// element, nested values included; empty when they are the same.
inline std::string difference(const space& a, const space& b, const std::string& at = "value",
                              uint32_t ignored = 0) {
    if (a.rank != b.rank) return at + ": rank";
    if (a.depth != b.depth) return at + ": depth " + std::to_string(a.depth) + " vs " + std::to_string(b.depth);
    if ((a.flags ^ b.flags) & ~ignored)
        return at + ": flags " + std::to_string(a.flags) + " vs " + std::to_string(b.flags);
    if (a.elements != b.elements) return at + ": elements";
    for (int32_t axis = 0; axis < a.rank; axis++)
        if (a.shape_pointer[axis].value.integer != b.shape_pointer[axis].value.integer) return at + ": shape";
    uint32_t n = a.rank == 0 ? 1 : a.elements;
    for (uint32_t i = 0; i < n && a.data_pointer; i++) {
        const element& x = a.data_pointer[i];
        const element& y = b.data_pointer[i];
        std::string where = at + "[" + std::to_string(i) + "]";
        if (x.kind != y.kind || x.form != y.form || x.attributes != y.attributes) return where + ": element";
        if (x.kind == SUBARRAY) {
            std::string inner = difference(*x.value.subarray, *y.value.subarray, where, ignored);
            if (!inner.empty()) return inner;
        } else if (!sameparts(partsof(x), partsof(y))) {
            return where + ": value";
        }
    }
    return "";
}

// ------------------------------------------------------------- printing
// What a printer writes to a stream, as a string.
inline std::string printed(const std::function<void(FILE*)>& print) {
    char* buffer = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&buffer, &length);
    print(stream);
    fclose(stream);
    std::string text(buffer, length);
    free(buffer);
    return text;
}
// What disass writes of a value or a cell.
inline std::string printed(const space& s, int precise, int depth = 0, const char* prefix = "") {
    return printed([&](FILE* f) { disass(f, prefix, depth, precise, s); });
}
