// The value printer: the bytes of every kind, form, attribute and rank in
// display and precise mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/math.h"
#include "tavrin/printer.h"
#include "tavrin/support.h"
#include "test_cases.h"
#include "test_fill.h"
#include "test_values.h"

namespace {

// Builds values out of counted blocks and drops every block it made when
// it goes out of scope.
struct builder : blockkeeper {
    char* name(const char* text) { return keep(stringdup(text)); }

    // the elements that hold no block, with the printer's usual forms
    element integer(int64_t v, uint16_t form = FORM_NUMBER) { return ::integer(v, form); }
    element real(double x, uint16_t form = FORM_NUMBER) { return number(REAL, {x}, form); }
    element character(unsigned char c, uint16_t form = 0) { return number(ASCII, {1.0 * c}, form); }
    element unicode(uint16_t code) { return number(UNICODE, {1.0 * code}, 0); }
    element complex(double re, double im, uint16_t form = FORM_CARTESIAN, uint16_t attributes = 0) {
        return number(COMPLEX, {re, im}, form, attributes);
    }
    element quaternion(double a, double b, double c, double d, uint16_t form = FORM_CARTESIAN,
                       uint16_t attributes = 0) {
        return number(QUATERNION, {a, b, c, d}, form, attributes);
    }
    element octonion(std::vector<double> parts, uint16_t form = FORM_CARTESIAN,
                     uint16_t attributes = 0) {
        element e{};
        e.kind = OCTONION;
        e.form = form;
        e.attributes = attributes;
        e.value.octonion = keep(newoctonion());
        for (size_t k = 0; k < parts.size(); k++) e.value.octonion[k] = parts[k];
        return e;
    }
    element named(element e, const char* text) {
        e.attributes |= NAMED;
        e.name = name(text);
        return e;
    }
    element sub(space s) {
        element e{};
        e.kind = SUBARRAY;
        e.value.subarray = keep(newholder());
        *e.value.subarray = s;
        return e;
    }

    space scalar(element e) {
        space s{};
        s.elements = 1;
        s.data_pointer = keep(newelements(1));
        s.data_pointer[0] = e;
        finishvalue(s);
        return s;
    }
    space vector(std::vector<element> items) {
        space s = newvector(static_cast<uint32_t>(items.size()));
        keep(s.shape_pointer);
        if (s.data_pointer) keep(s.data_pointer);
        for (size_t i = 0; i < items.size(); i++) s.data_pointer[i] = items[i];
        finishvalue(s);
        return s;
    }
    space string(const char* text) {
        std::vector<element> items;
        for (const char* c = text; *c; c++) items.push_back(character(*c));
        return vector(items);
    }
    space integers(int from, int to) {
        std::vector<element> items;
        for (int v = from; v <= to; v++) items.push_back(integer(v));
        return vector(items);
    }
    space reshaped(space s, std::vector<int64_t> shape) {
        s.rank = static_cast<int32_t>(shape.size());
        s.shape_pointer = keep(newelements(shape.size()));
        for (size_t k = 0; k < shape.size(); k++) s.shape_pointer[k] = integer(shape[k]);
        finishvalue(s);
        return s;
    }
    space empty() {
        space s = emptyvector();
        keep(s.shape_pointer);
        return s;
    }
    // A scalar holding one subarray, as the `( literal makes it: depth 0.
    space enclosed(space inner) {
        space s = scalar(sub(inner));
        s.flags |= ISSTRUCTURE;
        s.depth = 0;
        return s;
    }
    // The same with the depth that FIRST gives it.
    space firstof(space inner) {
        space s = enclosed(inner);
        s.depth = static_cast<int16_t>(inner.depth + 1);
        return s;
    }
    // What ATOM makes: rank 1 and shape 1, but a scalar by its flags.
    space atom(space inner) {
        space s = vector({sub(inner)});
        s.flags = ISSCALAR | STRUCTURED | ISSTRUCTURE;
        return s;
    }
};

struct printcase {
    const char* what;
    std::function<space(builder&)> value;
    std::string display;  // display mode, depth 0
    std::string precise;  // precise mode, depth 0
    std::string nested;   // display mode, depth 1
};

// Test names show the case, not its bytes.
void PrintTo(const printcase& c, std::ostream* out) { *out << c.what; }

const double third = 1.0 / 3.0;

const printcase CASES[] = {
    // numbers
    {"integer scalar", [](builder& b) { return b.scalar(b.integer(3)); }, " 3", " 3", " 3"},
    {"negative integer", [](builder& b) { return b.scalar(b.integer(-7)); }, " -7", " -7", " -7"},
    {"integer vector", [](builder& b) { return b.integers(1, 3); }, " 1 2 3", " ( 1 2 3 )",
     " ( 1 2 3 )"},
    {"one-element vector", [](builder& b) { return b.integers(5, 5); }, " 5", " ( 5 )", " ( 5 )"},
    {"real scalar", [](builder& b) { return b.scalar(b.real(2.5)); }, " 2.5", " 2.5", " 2.5"},
    {"a third", [](builder& b) { return b.scalar(b.real(third)); }, " 0.3333333333",
     " 0.33333333333333331", " 0.3333333333"},
    {"large real", [](builder& b) { return b.scalar(b.real(1e20)); }, " 1e+20", " 1e+20", " 1e+20"},
    // a whole real among reals keeps its point, which reads it back as a real
    {"real vector", [](builder& b) { return b.vector({b.real(1.5), b.real(2)}); }, " 1.5 2",
     " ( 1.5 2.0 )", " ( 1.5 2 )"},
    {"negative zero among reals", [](builder& b) { return b.vector({b.real(-0.0), b.real(0.5)}); },
     " -0 0.5", " ( -0.0 0.5 )", " ( -0 0.5 )"},
    {"mixed numbers",
     [](builder& b) { return b.vector({b.real(1.5), b.integer(2), b.real(3.0)}); }, " 1.5 2 3",
     " ( 1.5 2 3 )", " ( 1.5 2 3 )"},
    {"NaN without sign", [](builder& b) { return b.scalar(b.real(-std::nan(""))); }, " nan",
     " nan", " nan"},
    {"infinities", [](builder& b) { return b.vector({b.real(INFINITY), b.real(-INFINITY)}); },
     " inf -inf", " ( inf -inf )", " ( inf -inf )"},
    {"boolean true", [](builder& b) { return b.scalar(b.integer(1, FORM_BOOLEAN)); }, " T", " T",
     " T"},
    {"boolean vector", [](builder& b) {
         return b.vector({b.integer(1, FORM_BOOLEAN), b.integer(0, FORM_BOOLEAN)}); },
     " T F", " ( T F )", " ( T F )"},
    {"binary integer", [](builder& b) { return b.scalar(b.integer(5, FORM_BINARY)); }, " 5",
     " 0#00000000000000000000000000000101", " 5"},
    // 32 bits read back as an unsigned number
    {"negative binary integer", [](builder& b) {
         return b.vector({b.integer(-7, FORM_BINARY), b.integer(4294967295, FORM_BINARY)}); },
     " -7 4294967295", " ( -7 0#11111111111111111111111111111111 )", " ( -7 4294967295 )"},
    // a real scalar that is integral is printed as the integer, forms included
    {"integral boolean real", [](builder& b) { return b.scalar(b.real(1.0, FORM_BOOLEAN)); },
     " T", " T", " T"},
    // inside a mixed value too, but not inside a plain real vector
    {"boolean real in a mixed vector",
     [](builder& b) { return b.vector({b.real(1.0, FORM_BOOLEAN), b.integer(2)}); }, " T 2",
     " ( T 2 )", " ( T 2 )"},
    {"boolean real in a real vector",
     [](builder& b) { return b.vector({b.real(1.0, FORM_BOOLEAN), b.real(2.5)}); }, " 1 2.5",
     " ( 1.0 2.5 )", " ( 1 2.5 )"},
    {"limit real in a mixed vector stays real",
     [](builder& b) { return b.vector({b.real(2147483647.0, FORM_BINARY), b.integer(2)}); },
     " 2147483647 2", " ( 2147483647.0 2 )", " ( 2147483647 2 )"},

    // characters
    {"character vector", [](builder& b) { return b.string("abc"); }, "abc", " 'abc'", " abc"},
    {"character scalar", [](builder& b) { return b.scalar(b.character('a')); }, "a", " 'a'", " a"},
    {"quote is doubled in precise mode", [](builder& b) { return b.string("it's"); }, "it's",
     " 'it''s'", " it's"},
    {"bit character in a string",
     [](builder& b) { return b.vector({b.character('a'), b.character(5, FORM_BINARY)}); },
     "a\x05", " 'a`0#00000101`'", " a\x05"},
    {"character matrix", [](builder& b) { return b.reshaped(b.string("abcdef"), {2, 3}); },
     "ab\ncd\nef", " 'abcdef' [ 2 3 ]", " ab\ncd\nef [ 2 3 ]"},
    {"unicode vector", [](builder& b) { return b.vector({b.unicode(0x41), b.unicode(0x3B1)}); },
     " 413B1", " ( '41' '3B1' )", " ( 413B1 )"},
    {"numbers and characters",
     [](builder& b) { return b.vector({b.integer(1), b.character('a'), b.character('b')}); },
     " 1 ab", " ( 1 'a' 'b' )", " ( 1 ab )"},
    {"quote element", [](builder& b) { return b.vector({b.integer(1), b.character('\'')}); },
     " 1 '", " ( 1 '''' )", " ( 1 ' )"},
    // a string drops a double quote, so that one is written as its bits
    {"double quote in a string", [](builder& b) { return b.string("a\"b"); }, "a\"b",
     " 'a`0#00100010`b'", " a\"b"},
    {"double quote scalar", [](builder& b) { return b.scalar(b.character('"')); }, "\"",
     " '`0#00100010`'", " \""},
    {"double quote element", [](builder& b) { return b.vector({b.integer(1), b.character('"')}); },
     " 1 \"", " ( 1 '\"' )", " ( 1 \" )"},
    // a one-character string reads as a scalar: one element is a vector literal
    {"one-character text", [](builder& b) { return b.string("a"); }, "a", " ( 'a' )", " a"},
    {"one-character matrix", [](builder& b) { return b.reshaped(b.string("a"), {1, 1}); }, "a",
     " ( 'a' ) [ 1 1 ]", " a [ 1 1 ]"},
    {"one-character text nested",
     [](builder& b) { return b.vector({b.sub(b.string("a")), b.character('b')}); }, " 'a'b",
     " ( ( 'a' ) 'b' )", " ( 'a'b )"},
    // the input routine reads a NUL as a blank, and no newline stands between
    // the quotes of a character element
    {"NUL in a string", [](builder& b) { return b.vector({b.character('a'), b.character(0)}); },
     std::string("a\0", 2), " 'a`0#00000000`'", std::string(" a\0", 3)},
    {"NUL and newline elements",
     [](builder& b) { return b.vector({b.integer(1), b.character(0), b.character('\n')}); },
     std::string(" 1 \0\n", 5), " ( 1 `0#00000000` `0#00001010` )", std::string(" ( 1 \0\n )", 9)},
    // a backquote, "0#", bits and a backquote would read as a bit character
    {"backquote before bits", [](builder& b) { return b.string("`0#1`"); }, "`0#1`",
     " '`0#01100000`0#1`'", " `0#1`"},
    {"backquote before other text", [](builder& b) { return b.string("`0#"); }, "`0#", " '`0#'",
     " `0#"},
    // inside a vector literal three quotes read as the quote, 'x' as x
    {"nested text beginning with a quote",
     [](builder& b) { return b.vector({b.sub(b.string("'a")), b.sub(b.string("b'c"))}); },
     " '''a' 'b''c'", " ( '`0#00100111`a' 'b`0#00100111`c' )", " ( '''a' 'b''c' )"},
    {"bit element", [](builder& b) { return b.vector({b.integer(1), b.character(5, FORM_BINARY)}); },
     " 1 \x05", " ( 1 `0#00000101` )", " ( 1 \x05 )"},

    // hypercomplex
    {"complex with #", [](builder& b) { return b.scalar(b.complex(1, 2, FORM_NUMBER)); }, " 1i2",
     " #1i2", " 1i2"},
    {"cartesian complex", [](builder& b) { return b.scalar(b.complex(1, 2)); }, " 1i2", " 1i2",
     " 1i2"},
    {"complex with r", [](builder& b) { return b.scalar(b.complex(1, 2, FORM_NUMBER, RMARK)); },
     " r1i2", " #r1i2", " r1i2"},
    {"complex of zero imaginary part", [](builder& b) { return b.scalar(b.complex(3, 0)); }, " 3",
     " 3", " 3"},
    // a mark in program text stands before a number of the element's kind
    {"complex with # and zero imaginary part",
     [](builder& b) { return b.scalar(b.complex(2, 0, FORM_NUMBER)); }, " 2", " #2", " 2"},
    {"complex with r and zero imaginary part",
     [](builder& b) { return b.scalar(b.complex(2, 0, FORM_CARTESIAN, RMARK)); }, " r2", " r2i0",
     " r2"},
    {"quaternion with # and zero parts",
     [](builder& b) { return b.scalar(b.quaternion(1, 2, 0, 0, FORM_NUMBER)); }, " 1i2", " #1i2j0",
     " 1i2"},
    {"octonion with # and zero parts",
     [](builder& b) { return b.scalar(b.octonion({1, 0, 0, 0, 0, 0, 0, 0}, FORM_NUMBER)); }, " 1",
     " #1i0j0k0l0", " 1"},
    {"polar with r and angle zero",
     [](builder& b) { return b.scalar(b.complex(2, 0, FORM_POLAR, RMARK)); }, " r2", " r2p0", " r2"},
    {"complex third", [](builder& b) { return b.scalar(b.complex(third, -1)); },
     " 0.3333333333i-1", " 0.33333333333333331i-1", " 0.3333333333i-1"},
    {"NaN part is kept", [](builder& b) { return b.scalar(b.complex(1, NAN)); }, " 1inan",
     " 1inan", " 1inan"},
    {"quaternion", [](builder& b) { return b.scalar(b.quaternion(1, 0, 3, 0)); }, " 1i0j3",
     " 1i0j3", " 1i0j3"},
    {"quaternion as complex", [](builder& b) { return b.scalar(b.quaternion(1, 2, 0, 0)); },
     " 1i2", " 1i2", " 1i2"},
    {"quaternion in a mixed vector",
     [](builder& b) { return b.vector({b.quaternion(1, 2, 1, -1), b.integer(4)}); },
     " 1i2j1k-1 4", " ( 1i2j1k-1 4 )", " ( 1i2j1k-1 4 )"},
    {"quaternion marked NAMED has no name",
     [](builder& b) { return b.scalar(b.quaternion(1, 2, 3, 4, FORM_CARTESIAN, NAMED)); },
     " 1i2j3k4", " 1i2j3k4", " 1i2j3k4"},
    {"octonion of four parts",
     [](builder& b) { return b.scalar(b.octonion({1, 2, 3, 4, 0, 0, 0, 0})); }, " 1i2j3k4",
     " 1i2j3k4", " 1i2j3k4"},
    {"octonion of every part",
     [](builder& b) { return b.scalar(b.octonion({1, 2, 3, 4, 5, 6, 7, 8}, FORM_NUMBER)); },
     " 1i2j3k4l5m6n7o8", " #1i2j3k4l5m6n7o8", " 1i2j3k4l5m6n7o8"},
    {"octonion of one part", [](builder& b) { return b.scalar(b.octonion({5, 0, 0, 0, 0, 0, 0, 0})); },
     " 5", " 5", " 5"},
    {"converted polar form shows in polar form",
     [](builder& b) { return b.scalar(b.complex(1, 2, FORM_POLAR | FORM_NUMBER)); },
     " 2.236067977p1.107148718", " #1i2 POLAR", " 2.236067977p1.107148718"},

    // polar forms: components are stored cartesian
    {"polar in degrees", [](builder& b) { return b.scalar(b.complex(0, 1, FORM_POLAR, DEGREES)); },
     " d1p90", " d1p90", " d1p90"},
    // in program text a polar number writes the angles of its kind
    {"polar of angle zero", [](builder& b) { return b.scalar(b.complex(2, 0, FORM_POLAR, DEGREES)); },
     " 2", " d2p0", " 2"},
    {"polar of a negative real",
     [](builder& b) { return b.scalar(b.complex(-2, 0, FORM_POLAR, DEGREES)); }, " d2p180",
     " d2p180", " d2p180"},
    {"polar in radians", [](builder& b) { return b.scalar(b.complex(0, 1, FORM_POLAR)); },
     " 1p1.570796327", " 1p1.5707963267948966", " 1p1.570796327"},
    {"polar with r before d",
     [](builder& b) { return b.scalar(b.complex(0, 1, FORM_POLAR, DEGREES | RMARK)); },
     " rd1p90", " rd1p90", " rd1p90"},
    {"polar quaternion",
     [](builder& b) { return b.scalar(b.quaternion(0, 0, 0, 1, FORM_POLAR, DEGREES)); },
     " d1p0q0r90", " d1p0q0r90", " d1p0q0r90"},
    {"polar octonion",
     [](builder& b) { return b.scalar(b.octonion({-1, 0, 0, 0, 0, 0, 0, 0}, FORM_POLAR, DEGREES)); },
     " d1p180", " d1p180q0r0s0", " d1p180"},

    // names and silence
    {"named scalar", [](builder& b) { return b.scalar(b.named(b.integer(1), "#IO")); }, " #IO",
     " #IO", " #IO"},
    {"named real in a vector",
     [](builder& b) { return b.vector({b.named(b.real(3.141592653589793), "#PI"), b.integer(2)}); },
     " #PI 2", " ( #PI 2 )", " ( #PI 2 )"},
    // a name that the reader does not take back as the element: its value
    {"system variable in a vector",
     [](builder& b) { return b.vector({b.named(b.integer(1), "#IO"), b.integer(2)}); },
     " #IO 2", " ( 1 2 )", " ( #IO 2 )"},
    {"named complex", [](builder& b) { return b.scalar(b.named(b.complex(0, 1), "#I")); }, " #I",
     " #I", " #I"},
    // the hidden constant of a circular word: its number in program text
    {"silent scalar", [](builder& b) {
         element e = b.integer(4096, FORM_FUNCTIONCODE);
         e.attributes = SILENT;
         return b.scalar(e); },
     "", " 4096", ""},

    // nested values
    {"vector of vectors", [](builder& b) { return b.vector({b.sub(b.integers(1, 2)), b.sub(b.integers(3, 4))}); },
     "  ( 1 2 )   ( 3 4 ) ", " ( ( 1 2 ) ( 3 4 ) )", " (  ( 1 2 )   ( 3 4 )  )"},
    {"vector of strings", [](builder& b) { return b.vector({b.sub(b.string("ab")), b.sub(b.string("c"))}); },
     " 'ab' 'c'", " ( 'ab' ( 'c' ) )", " ( 'ab' 'c' )"},
    {"character after a nested string",
     [](builder& b) { return b.vector({b.integer(1), b.sub(b.string("ab")), b.character('x')}); },
     " 1 'ab'x", " ( 1 'ab' 'x' )", " ( 1 'ab'x )"},
    {"named subarray", [](builder& b) { return b.vector({b.named(b.sub(b.integers(1, 2)), "v"), b.integer(3)}); },
     " v 3", " ( v 3 )", " ( v 3 )"},
    // inside a literal an empty subarray is the empty literal of its kind
    {"nested empty", [](builder& b) { return b.vector({b.integer(1), b.sub(b.empty())}); },
     " 1    #NIL\n ", " ( 1 ( ) )", " ( 1       #NIL\n  )"},
    {"nested empty string", [](builder& b) {
         space e = b.empty();
         e.flags |= HASASCII;
         return b.vector({b.integer(1), b.sub(e), b.sub(b.string("ab"))}); },
     " 1   #NIL\n 'ab'", " ( 1 '' 'ab' )", " ( 1      #NIL\n 'ab' )"},
    {"nested empty matrix", [](builder& b) {
         space e = b.reshaped(b.empty(), {0, 3});
         e.flags |= ISEMPTY;
         return b.vector({b.integer(1), b.sub(e)}); },
     " 1    #NIL\n ", " ( 1 ( ) [ 0 3 ] )", " ( 1       #NIL\n  )"},
    {"enclosed empty", [](builder& b) { return b.enclosed(b.empty()); }, " `( .\n  )`",
     " `( )`", " `( .\n  )`"},

    // enclosed scalars: the inside keeps the precise digits of a precise print,
    // with the blanks of the display form around a body of numbers
    {"enclosed vector", [](builder& b) { return b.enclosed(b.integers(1, 2)); }, " `(  1 2  )`",
     " `(  1 2  )`", " `(  1 2  )`"},
    {"enclosed reals", [](builder& b) { return b.enclosed(b.vector({b.real(third), b.integer(2)})); },
     " `(  0.3333333333 2  )`", " `(  0.33333333333333331 2  )`", " `(  0.3333333333 2  )`"},
    // a string or a mixed value inside is written as elements of the literal
    {"enclosed string", [](builder& b) { return b.enclosed(b.string("ab")); }, " `( 'ab' )`",
     " `( 'a' 'b' )`", " `( 'ab' )`"},
    {"enclosed mixed vector",
     [](builder& b) { return b.enclosed(b.vector({b.integer(1), b.character('a')})); },
     " `( ( 1 'a' ) )`", " `( 1 'a' )`", " `( ( 1 'a' ) )`"},
    {"enclosed matrix", [](builder& b) { return b.enclosed(b.reshaped(b.integers(1, 4), {2, 2})); },
     " `(  1 2\n 3 4  )`", " `(  1 2 3 4  )` [ 2 2 ]", " `(  1 2\n 3 4  )`"},
    // as FIRST, ATOM and a subarray of a scalar leave them
    {"enclosed by FIRST", [](builder& b) { return b.firstof(b.integers(1, 2)); }, " `(  1 2  )`",
     " `< ( 1 2 ) >`", " `(  1 2  )`"},
    {"enclosed matrix by FIRST",
     [](builder& b) { return b.firstof(b.reshaped(b.integers(1, 4), {2, 2})); },
     " `(  1 2\n 3 4  )`", " `< ( 1 2 3 4 ) [ 2 2 ] >`", " `(  1 2\n 3 4  )`"},
    {"atom of a vector", [](builder& b) { return b.atom(b.integers(1, 2)); }, " `(  1 2  )`",
     " `{ ( 1 2 ) }`", " `(  1 2  )`"},
    {"atom of a scalar", [](builder& b) { return b.atom(b.scalar(b.integer(5))); }, " `(  5  )`",
     " `{ 5 }`", " `(  5  )`"},
    {"atom of an atom", [](builder& b) { return b.atom(b.atom(b.integers(1, 2))); },
     " `(  `(  1 2  )`  )`", " `{ `{ ( 1 2 ) }` }`", " `(  `(  1 2  )`  )`"},
    {"atom of a first", [](builder& b) { return b.atom(b.firstof(b.string("ab"))); },
     " `(  `( 'ab' )`  )`", " `{ `< 'ab' >` }`", " `(  `( 'ab' )`  )`"},
    {"subarrays of scalars", [](builder& b) {
         return b.vector({b.sub(b.scalar(b.integer(5))), b.sub(b.scalar(b.character('a')))}); },
     "  5  'a'", " ( `< 5 >` `< 'a' >` )", " (  5  'a' )"},
    {"enclosed nested vector",
     [](builder& b) { return b.enclosed(b.vector({b.integer(1), b.sub(b.integers(2, 3))})); },
     " `(  1  ( 2 3 )   )`", " `(  1 ( 2 3 )  )`", " `(  1  ( 2 3 )   )`"},

    // empty and data-less values
    {"empty vector", [](builder& b) { return b.empty(); }, ".\n", " ( )", "   #NIL\n"},
    {"nil", [](builder& b) {
         space e = b.empty();
         e.depth = 0;
         return e; },
     ".\n", "#NIL\n", "   #NIL\n"},
    {"empty matrix", [](builder& b) {
         space e = b.reshaped(b.empty(), {0, 3});
         e.flags |= ISEMPTY;
         return e; },
     ".\n", " ( ) [ 0 3 ]", "   #NIL\n"},
    // #NIL would read back as numbers
    {"empty text", [](builder& b) {
         space e = b.empty();
         e.flags |= HASASCII;
         return e; },
     ".\n", " ''", "   #NIL\n"},
    {"array without data", [](builder& b) {
         space s = b.integers(1, 2);
         s.data_pointer = nullptr;
         return s; },
     " .", " #NIL", " #NIL"},

    // ranks and tails
    {"matrix", [](builder& b) { return b.reshaped(b.integers(1, 6), {2, 3}); }, " 1 2\n 3 4\n 5 6",
     " ( 1 2 3 4 5 6 ) [ 2 3 ]", " ( 1 2\n 3 4\n 5 6 ) [ 2 3 ]"},
    {"rank 3", [](builder& b) { return b.reshaped(b.integers(1, 8), {2, 2, 2}); },
     " 1 2\n 3 4\n\n 5 6\n 7 8", " ( 1 2 3 4 5 6 7 8 ) [ 2 2 2 ]",
     " ( 1 2\n 3 4\n\n 5 6\n 7 8 ) [ 2 2 2 ]"},
    {"one-element matrix", [](builder& b) { return b.reshaped(b.integers(9, 9), {1, 1}); }, " 9",
     " ( 9 ) [ 1 1 ]", " ( 9 ) [ 1 1 ]"},
    {"conditional yes", [](builder& b) {
         space s = b.integers(1, 2);
         s.flags |= CONDITIONAL | YES;
         return s; },
     " 1 2", " ( 1 2 ) IF_YES", " ( 1 2 ) IF_YES"},
    {"conditional no", [](builder& b) {
         space s = b.scalar(b.integer(5));
         s.flags |= CONDITIONAL;
         return s; },
     " 5", " 5 IF_NO", " 5 IF_NO"},
    {"conditional string", [](builder& b) {
         space s = b.string("ab");
         s.flags |= CONDITIONAL;
         return s; },
     "ab", " 'ab' IF_NO", " ab IF_NO"},

};

class PrintValue : public testing::TestWithParam<printcase> {};

TEST_P(PrintValue, InBothModesAtDepthsZeroAndOne) {
    const printcase& c = GetParam();
    builder b;
    space s = c.value(b);
    EXPECT_EQ(printed(s, DISPLAY), c.display);
    EXPECT_EQ(printed(s, PRECISE), c.precise);
    EXPECT_EQ(printed(s, DISPLAY, 1), c.nested);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintValue, testing::ValuesIn(CASES), casename{});

// Names are counted strings: a NUL inside one does not end it.
TEST(Printer, NamesAreWrittenWhole) {
    builder b;
    element e = b.integer(1);
    e.attributes = NAMED;
    e.name = b.keep(stringdup("a\0b", 3));
    EXPECT_EQ(printed(b.scalar(e), DISPLAY), std::string(" a\0b", 4));
}

TEST(Printer, PrefixComesFirstEvenForSilentAndEmptyValues) {
    builder b;
    space silent = b.scalar(b.integer(0));
    silent.data_pointer[0].attributes = SILENT;
    EXPECT_EQ(printed(b.integers(1, 2), DISPLAY, 0, "\n"), "\n 1 2");
    EXPECT_EQ(printed(silent, DISPLAY, 0, "x"), "x");
    EXPECT_EQ(printed(b.empty(), PRECISE, 2, "x"), "x       ( )\n");
    EXPECT_EQ(printed(b.empty(), DISPLAY, -1), "#NIL\n");
}

// The printer works on a copy: the shared data block keeps its kinds.
TEST(Printer, NeverWritesIntoTheDataBlock) {
    builder b;
    space scalar = b.scalar(b.real(4.0));
    space mixed = b.vector({b.real(1.5), b.integer(2), b.real(3.0), b.complex(5, 0),
                            b.quaternion(1, 2, 0, 0)});
    EXPECT_EQ(printed(scalar, DISPLAY), " 4");
    EXPECT_EQ(printed(mixed, PRECISE), " ( 1.5 2 3 5 1i2 )");
    EXPECT_EQ(scalar.data_pointer[0].kind, REAL);
    EXPECT_EQ(mixed.data_pointer[2].kind, REAL);
    EXPECT_EQ(mixed.data_pointer[3].kind, COMPLEX);
    EXPECT_EQ(mixed.data_pointer[4].kind, QUATERNION);
}

// Precise mode writes a real as "%.17lg" writes it, saved files by the
// byte: reals of every magnitude from random bits and random decades, the
// whole numbers past the integers on both sides of 2^53, the infinities;
// alone and as a part of a complex number. (A scalar real that is a whole
// number within the integers prints as an integer.)
TEST(Printer, PreciseRealsAreWrittenAsSeventeenDigits) {
    auto seventeen = [](double x) {
        char digits[40];
        std::snprintf(digits, sizeof digits, "%.17lg", x);
        return std::string(digits);
    };
    std::vector<double> reals = {INFINITY, -INFINITY, 0.1,    1.0 / 3,  5e-324, 2.2250738585072014e-308,
                                 1e300,    1e16,      1e17,   1e21,     123456789012.5,
                                 0x1p53,   -0x1p53,   0x1p53 - 1, 0x1p53 + 2, 0x1p31, -0x1p31 - 1};
    std::mt19937_64 random(76);
    std::uniform_real_distribution<double> decade(-30, 30);
    std::uniform_int_distribution<int64_t> whole(int64_t{1} << 31, int64_t{1} << 54);
    for (int i = 0; i < 20000; i++) {
        uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isnan(x)) reals.push_back(x);
        reals.push_back(std::pow(10.0, decade(random)) * (i % 2 ? -1 : 1));
        reals.push_back(static_cast<double>(whole(random)) * (i % 2 ? -1 : 1));
    }
    for (double x : reals) {
        if (std::fabs(x) <= 2147483647 && x == std::trunc(x)) continue;
        builder b;
        ASSERT_EQ(printed(b.scalar(b.real(x)), PRECISE), ' ' + seventeen(x));
        ASSERT_EQ(printed(b.scalar(b.complex(0.5, x)), PRECISE), std::string(" 0.5i") + seventeen(x));
    }
}

TEST(Printer, PolarComplexCountsTenOperations) {
    builder b;
    space polar = b.scalar(b.complex(3, 4, FORM_POLAR));
    double before = from_coprocessor[0].current_flops.load();
    EXPECT_EQ(printed(polar, DISPLAY), " 5p0.927295218");
    EXPECT_EQ(from_coprocessor[0].current_flops.load() - before, 10.0);
}

TEST(Printer, LongValuesPrintEveryElement) {
    builder b;
    space s = b.integers(1, 250);
    std::string text = printed(s, DISPLAY);
    EXPECT_EQ(text.substr(0, 6), " 1 2 3");
    EXPECT_EQ(text.substr(text.size() - 8), " 249 250");
}

TEST(Dump, PrintsInDisplayModeAndClearsPrintOut) {
    builder b;
    space s = b.reshaped(b.integers(1, 4), {2, 2});
    EXPECT_EQ(printed([&](FILE* f) { dump(f, "\n", s); }), "\n 1 2\n 3 4");
    EXPECT_EQ(PrintOut, 0);
}

// A file value is written as the OPEN that makes it again, with the value it
// keeps: an open one as the OPEN that opens it again, a closed one as the
// OPEN that leaves it closed; LSB for one that has RMARK. Inside a value it
// is so written among the program that builds the value; people see its
// name.
TEST(Printer, AFileValueAloneIsTheOpenThatMakesIt) {
    builder b;
    element e{};
    e.kind = FILEKIND;
    e.form = FORM_BINARY;
    e.attributes = NAMED;
    e.name = b.name("my data");
    e.value.file.saved = b.keep(newholder());
    *e.value.file.saved = b.integers(1, 2);
    e.value.file.stream = static_cast<filestream*>(b.keep(newblock(sizeof(filestream))));
    e.value.file.stream->handle = stdout;
    space file = b.scalar(e);
    EXPECT_EQ(printed(file, DISPLAY), " my data");
    EXPECT_EQ(printed(file, PRECISE), " 'my data' ( 1 2 ) SAVED OPEN");
    file.data_pointer[0].attributes |= RMARK;
    EXPECT_EQ(printed(file, PRECISE), " 'my data' ( 1 2 ) LSB SAVED OPEN");
    e.value.file.stream->handle = nullptr;
    EXPECT_EQ(printed(file, PRECISE), " 'my data' ( 1 2 ) LSB CLOSED OPEN");
    file.data_pointer[0].attributes &= static_cast<uint16_t>(~RMARK);
    EXPECT_EQ(printed(file, PRECISE), " 'my data' ( 1 2 ) CLOSED OPEN");
    EXPECT_EQ(printed(b.vector({e, b.integer(3)}), PRECISE), " MARK 'my data' ( 1 2 ) CLOSED OPEN 3 COLLECT");
    EXPECT_EQ(printed(b.vector({e}), PRECISE), " 'my data' ( 1 2 ) CLOSED OPEN RAVEL");
    EXPECT_EQ(printed(b.vector({b.sub(file), b.integer(3)}), PRECISE),
              " MARK 'my data' ( 1 2 ) CLOSED OPEN ATOM ( 1 ) RESHAPE FIRST 3 COLLECT");
    EXPECT_EQ(printed(b.vector({b.integer(1), e}), DISPLAY), " 1 ???");
    EXPECT_EQ(printed(b.vector({b.integer(1), e}), DISPLAY, 1), " ( 1 ??? )");
}

// One line an entry, in sentences that hold as many as the room allows, in
// stack order; an entry that does not fit in the rest of a sentence begins
// the next, and one that fits in none is spread over as many as it needs,
// its sentence ends on lines of their own.
TEST(DumpStack, WritesOneLinePerEntryInSentencesTheReaderTakes) {
    builder b;
    space address{};
    address.rank = RANK_ADDRESS;
    address.flags = ISADDRESS;
    address.text = b.name("x");
    address.scope_code = SCOPE_SGIG;
    // a vector holding a cell is the program of four cells that builds it
    space entries[3] = {b.scalar(b.integer(3)), b.vector({b.sub(address), b.integer(5)}), b.string("ab")};
    const struct {
        int room;
        const char* text;
    } cases[] = {
        {1024, " 3\n MARK @x 5 COLLECT\n 'ab'\n.\n"},
        {6, " 3\n MARK @x 5 COLLECT\n 'ab'\n.\n"},
        {5, " 3\n MARK @x 5 COLLECT\n.\n 'ab'\n.\n"},
        {4, " 3\n.\n MARK @x 5 COLLECT\n.\n 'ab'\n.\n"},
        {3, " 3\n.\n MARK @x 5\n.\n COLLECT\n 'ab'\n.\n"},
        {1, " 3\n.\n MARK\n.\n @x\n.\n 5\n.\n COLLECT\n.\n 'ab'\n.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed([&](FILE* f) { dumpstack(f, entries, entries + 2, c.room); }), c.text) << c.room;
    EXPECT_EQ(printed([&](FILE* f) { dumpstack(f, entries + 1, entries, 4); }), ".\n");
    EXPECT_EQ(PrintOut, 0);
}

}  // namespace

// ------------------------------------------------------------ round trips

namespace {

bool samedouble(double a, double b) {
    return a == b ? std::signbit(a) == std::signbit(b) : std::isnan(a) && std::isnan(b);
}

const double* components(const element& e) {
    return e.kind == COMPLEX ? e.value.complex_ : e.kind == QUATERNION ? e.quaternion
                                                                        : e.value.octonion;
}

// Kind and value of every element, subarrays and shapes included, and the
// forms unless told otherwise.
testing::AssertionResult samevalue(const space& a, const space& b, bool forms) {
    if (a.rank != b.rank || a.elements != b.elements || (a.flags & ISEMPTY) != (b.flags & ISEMPTY))
        return testing::AssertionFailure() << "rank " << a.rank << "/" << b.rank << ", count "
                                           << a.elements << "/" << b.elements;
    for (int k = 0; k < a.rank && a.shape_pointer && b.shape_pointer; k++)
        if (a.shape_pointer[k].value.integer != b.shape_pointer[k].value.integer)
            return testing::AssertionFailure() << "axis " << k;
    for (uint32_t i = 0; i < a.elements; i++) {
        const element& x = a.data_pointer[i];
        const element& y = b.data_pointer[i];
        if (x.kind != y.kind) return testing::AssertionFailure() << "kind of element " << i;
        if (forms && x.form != y.form)
            return testing::AssertionFailure() << "form of element " << i << ": " << x.form << "/"
                                               << y.form;
        int parts = x.kind == COMPLEX ? 2 : x.kind == QUATERNION ? 4 : x.kind == OCTONION ? 8 : 0;
        bool same = true;
        if (x.kind == SUBARRAY) {
            auto inner = samevalue(*x.value.subarray, *y.value.subarray, forms);
            if (!inner) return inner << " in element " << i;
        } else if (x.kind == ASCII)
            same = x.value.ascii == y.value.ascii;
        else if (x.kind == INTEGER)
            same = x.value.integer == y.value.integer;
        else if (x.kind == REAL)
            same = samedouble(x.value.real, y.value.real);
        for (int k = 0; k < parts; k++) same = same && samedouble(components(x)[k], components(y)[k]);
        if (!same) return testing::AssertionFailure() << "value of element " << i;
    }
    return testing::AssertionSuccess();
}

// Rank, depth and the shape and nesting flags, subarrays included.
testing::AssertionResult samestructure(const space& a, const space& b) {
    constexpr uint32_t STRUCTUREFLAGS = SHAPEBITS | STRUCTURED;
    if (a.rank != b.rank || a.depth != b.depth ||
        (a.flags & STRUCTUREFLAGS) != (b.flags & STRUCTUREFLAGS))
        return testing::AssertionFailure() << "rank " << a.rank << "/" << b.rank << ", depth "
                                           << a.depth << "/" << b.depth << ", flags " << std::hex
                                           << a.flags << "/" << b.flags;
    for (uint32_t i = 0; i < a.elements && a.data_pointer && b.data_pointer; i++)
        if (a.data_pointer[i].kind == SUBARRAY && b.data_pointer[i].kind == SUBARRAY) {
            auto inner = samestructure(*a.data_pointer[i].value.subarray, *b.data_pointer[i].value.subarray);
            if (!inner) return inner << " in element " << i;
        }
    return testing::AssertionSuccess();
}

// Precise text read back by the translator.
class RoundTrip : public Fill {
  protected:
    builder b;
    std::string text;
    void TearDown() override {
        for (void* block : b.blocks) dropblock(block);
        b.blocks.clear();
        Fill::TearDown();
    }
    // The value that the precise print of s translates to.
    const space& readback(const space& s) {
        text = printed(s, PRECISE);
        std::string sentence = text + " .";
        EXPECT_EQ(translate(sentence.c_str()), 2) << text;
        return area[0];
    }
    void expectback(const space& s, bool forms = true) {
        EXPECT_TRUE(samevalue(s, readback(s), forms)) << text;
    }
    // The value read back has the structure written, and writes the same
    // text again; a character may come back as its bits.
    void expectsame(const space& s) {
        const space& back = readback(s);
        EXPECT_TRUE(samevalue(s, back, false)) << text;
        EXPECT_TRUE(samestructure(s, back)) << text;
        EXPECT_EQ(printed(back, PRECISE), text);
    }
};

TEST_F(RoundTrip, EmptySubarraysReadBackInPlace) {
    space string = b.empty();
    string.flags |= HASASCII;
    space matrix = b.reshaped(b.empty(), {0, 3});
    matrix.flags |= ISEMPTY;
    expectback(b.vector({b.integer(1), b.sub(b.empty()), b.integer(2)}));
    expectback(b.vector({b.sub(string), b.sub(b.string("ab")), b.sub(string)}));
    expectback(b.vector({b.integer(1), b.sub(matrix)}));
    expectback(b.vector({b.sub(b.vector({b.sub(b.empty())})), b.integer(2)}));
    expectback(b.enclosed(b.empty()));
}

// A double quote reads back as the same byte, the bit character's form
// aside; the quote, blanks and newlines around it stay what they were.
TEST_F(RoundTrip, DoubleQuotesReadBackAsCharacters) {
    expectback(b.string("say \"it's\"\nnow"), false);
    expectback(b.reshaped(b.string("a\"bc"), {2, 2}), false);
    expectback(b.scalar(b.character('"')), false);
    expectback(b.vector({b.integer(1), b.character('"'), b.character('\'')}));
    expectback(b.vector({b.sub(b.string("x\"y")), b.integer(2)}), false);
}

// A polar number reads back with every bit, its form and its marks: as
// polar text where one gives its components back, else as its components
// (marked as it is) and POLAR, with DEG for one shown in degrees, which the
// words after the literal give it again.
TEST_F(RoundTrip, PolarValuesKeepEveryBit) {
    auto expectpolar = [&](const space& s) {
        text = printed(s, PRECISE);
        std::string sentence = text + " .";
        int cells = translate(sentence.c_str());
        const element& e = s.data_pointer[0];
        const element& read = area[0].data_pointer[0];
        bool degrees = e.attributes & DEGREES;
        EXPECT_TRUE(samevalue(s, area[0], cells == 2)) << text;
        if (cells == 2) {
            EXPECT_EQ(read.attributes, e.attributes) << text;
            return;
        }
        ASSERT_EQ(cells, degrees ? 4 : 3) << text;
        EXPECT_EQ(read.form, FORM_CARTESIAN) << text;
        EXPECT_EQ(read.attributes, e.attributes & RMARK) << text;
        EXPECT_EQ(area[1].opcode, POLAR) << text;
        if (degrees) {
            EXPECT_EQ(area[2].opcode, DEG) << text;
        }
    };
    for (double magnitude : {0.5, 2.5, 10.0, 123.456})
        for (double angle = 0.1; angle < 3.1; angle += 0.37)
            for (int marks : {0, int(DEGREES), DEGREES | RMARK}) {
                auto attributes = static_cast<uint16_t>(marks);
                double polar[2] = {magnitude, angle}, c[2];
                cartesiancomplex(c, polar);
                expectpolar(b.scalar(b.complex(c[0], c[1], FORM_POLAR, attributes)));
                double q[4], p4[4] = {magnitude, angle, angle / 2, angle / 3};
                cartesianquat(q, p4);
                expectpolar(b.scalar(b.quaternion(q[0], q[1], q[2], q[3], FORM_POLAR, attributes)));
                double o[8], p8[8] = {magnitude, angle, 0.3, 0.2, angle, 0.1, 0.7, 1.1};
                cartesianocto(o, p8);
                expectpolar(b.scalar(b.octonion({o, o + 8}, FORM_POLAR, attributes)));
            }
}

// The enclosed values of FIRST, ATOM and the enclosed literal, subarrays
// of scalars and texts of one character read back with their own rank,
// depth and flags, also inside one another.
TEST_F(RoundTrip, EnclosedValuesKeepTheirStructure) {
    const std::function<space(builder&)> values[] = {
        [](builder& b) { return b.firstof(b.integers(1, 2)); },
        [](builder& b) { return b.firstof(b.string("ab")); },
        [](builder& b) { return b.firstof(b.empty()); },
        [](builder& b) { return b.firstof(b.reshaped(b.integers(1, 4), {2, 2})); },
        [](builder& b) { return b.firstof(b.firstof(b.integers(1, 2))); },
        [](builder& b) { return b.atom(b.integers(1, 2)); },
        [](builder& b) { return b.atom(b.scalar(b.integer(5))); },
        [](builder& b) { return b.atom(b.scalar(b.character('\''))); },
        [](builder& b) { return b.atom(b.atom(b.integers(1, 2))); },
        [](builder& b) { return b.atom(b.firstof(b.string("ab"))); },
        [](builder& b) { return b.atom(b.enclosed(b.integers(1, 2))); },
        [](builder& b) { return b.enclosed(b.vector({b.sub(b.atom(b.integers(1, 2))), b.integer(3)})); },
        [](builder& b) { return b.vector({b.sub(b.scalar(b.integer(5))), b.sub(b.scalar(b.real(2.5)))}); },
        [](builder& b) { return b.vector({b.sub(b.enclosed(b.integers(1, 2))), b.integer(3)}); },
        [](builder& b) { return b.vector({b.sub(b.firstof(b.integers(1, 2))), b.sub(b.string("a"))}); },
        [](builder& b) { return b.string("a"); },
        [](builder& b) { return b.vector({b.sub(b.string("a")), b.character('b')}); },
    };
    for (const auto& value : values) expectsame(value(b));
}

// Every byte reads back: in a string, alone, as a text of one character, as
// an element of a vector and at the start of a nested string.
TEST_F(RoundTrip, EveryCharacterReadsBack) {
    std::vector<element> all;
    for (int c = 0; c < 256; c++) all.push_back(b.character(static_cast<unsigned char>(c)));
    expectsame(b.vector(all));
    std::vector<element> mixed = all;
    mixed.push_back(b.integer(1));
    expectsame(b.vector(mixed));
    for (const element& c : all) {
        expectsame(b.scalar(c));
        expectsame(b.vector({c}));
        expectsame(b.vector({b.sub(b.vector({c, b.character('\'')})), b.sub(b.vector({b.character('x'), c}))}));
        expectsame(b.vector({b.character('`'), b.character('0'), b.character('#'), b.character('1'), c}));
    }
}

// Bare bits inside a vector literal are an integer: a character of bits
// beside other elements comes back as the character, and the integers of
// bits as integers, in every enclosure.
TEST_F(RoundTrip, BitPatternsKeepTheirKindBesideOtherElements) {
    element five = b.character(5, FORM_BINARY);
    element bits = b.integer(5, FORM_BINARY);
    expectback(b.vector({five, b.integer(7)}));
    expectback(b.vector({b.integer(7), bits, five}));
    expectback(b.vector({five}));
    expectback(b.vector({b.sub(b.vector({five, b.character('x')})), b.integer(7)}));
    expectsame(b.atom(b.scalar(five)));
    expectsame(b.atom(b.vector({five, bits})));
    expectsame(b.firstof(b.vector({five, bits})));
    expectsame(b.enclosed(b.vector({five, bits})));
    expectsame(b.vector({b.sub(b.scalar(five)), b.sub(b.scalar(bits))}));
    // NUL and newline come back with the bit character's form
    expectsame(b.vector({b.character(0), b.character('\n'), b.integer(1)}));
}

// A negative bit pattern is written as its number; an empty text keeps its
// axes and its kind.
TEST_F(RoundTrip, NegativeBitPatternsAndEmptyTextsReadBack) {
    expectsame(b.scalar(b.integer(-7, FORM_BINARY)));
    expectsame(b.vector({b.integer(-2147483647, FORM_BINARY), b.integer(3, FORM_BINARY)}));
    for (std::vector<int64_t> axes : {std::vector<int64_t>{1, 0}, {0, 3}, {2, 2, 0}}) {
        space text = b.reshaped(b.empty(), axes);
        text.flags = ISARRAY | ISEMPTY | HASASCII;
        expectsame(text);
        EXPECT_TRUE(readback(text).flags & HASASCII) << this->text;
        expectsame(b.vector({b.sub(text), b.integer(5)}));
    }
}

TEST_F(RoundTrip, NumbersAndCharactersReadBack) {
    expectback(b.vector({b.real(0.1), b.real(1.0 / 3.0), b.real(1e300), b.real(-2.5e-300)}));
    expectback(b.enclosed(b.vector({b.real(1.0 / 3.0), b.integer(2)})), false);
    expectback(b.enclosed(b.string("it's")), false);
    expectback(b.enclosed(b.reshaped(b.string("abcdef"), {3, 2})), false);
    expectback(b.enclosed(b.reshaped(b.integers(1, 8), {2, 2, 2})), false);
    expectback(b.enclosed(b.vector({b.integer(1), b.character('a'), b.sub(b.string("bc"))})), false);
    expectback(b.vector({b.complex(1.0 / 3.0, -0.1, FORM_NUMBER), b.quaternion(0.1, 0.2, 0.3, 0.4),
                         b.sub(b.string("it's"))}));
}

}  // namespace
