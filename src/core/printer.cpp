// The value printer: every value that is shown or stored as text.
//
// Display mode is for people; precise mode writes program text that the
// translator reads back. Cells are handed to the listing (listing.cpp).
#include "tavrin/printer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "tavrin/constants.h"
#include "tavrin/coprocessorhook.h"
#include "tavrin/exception.h"
#include "tavrin/instructions.h"
#include "tavrin/math.h"
#include "tavrin/sentences.h"
#include "tavrin/support.h"

namespace {

constexpr double DEGREESPERRADIAN = 57.29577951308232;

// Where a value is written: on its own; among the words of the program
// text that builds another; as an element of a vector literal in program
// text; as the body of an enclosed literal, which has neither parentheses
// nor a shape of its own; or as a nested value that a display print shows
// in the precise form.
enum place { ALONE, AMONGWORDS, ELEMENT, BODY, SHOWN };

// One print in progress.
struct printing {
    FILE* stream;
    int precise;
    bool text;     // the print is program text (programtext)
    bool charrun;  // display mode: the last thing written joins the next character
    bool alone;    // program text of a scalar among words, which may be words too
};

// Program text: a precise print that is not shown.
bool programtext(int precise, place where) { return precise && where != SHOWN; }

printing startprint(FILE* stream, int precise, place where) {
    return {stream, precise, programtext(precise, where), false, false};
}

}  // namespace

static void printvalue(FILE* stream, int depth, int precise, const space& s, place where);

void indentation(FILE* stream, int units) {
    for (int i = 0; i < units; i++) fputs("   ", stream);
}

void writecounted(FILE* stream, const char* counted) {
    if (counted) fwrite(counted, 1, stringlength(counted), stream);
}

static void writename(FILE* stream, const char* name) {
    fputc(' ', stream);
    writecounted(stream, name);
}

// NaN is written without a sign: a signed one would read back as SUBTRACT.
// Precise mode writes seventeen significant digits as "%.17lg" does, which
// to_chars gives byte for byte without parsing a format; a whole number
// below 2^53 has at most sixteen digits, which "%.17lg" writes as the
// integer's own, so these are written as an integer is, at a fraction of
// the cost.
static void writereal(FILE* stream, int precise, double x) {
    if (std::isnan(x)) {
        fputs("nan", stream);
    } else if (precise) {
        char digits[32];
        char* end;
        if (std::fabs(x) < 0x1p53 && x == std::trunc(x)) {
            char* at = digits;
            if (std::signbit(x)) *at++ = '-';
            end = std::to_chars(at, digits + sizeof digits, static_cast<int64_t>(std::fabs(x))).ptr;
        } else {
            end = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::general, 17).ptr;
        }
        fwrite(digits, 1, static_cast<size_t>(end - digits), stream);
    } else {
        fprintf(stream, "%.10lg", x);
    }
}

static void writebits(FILE* stream, uint64_t value, int bits) {
    for (int b = bits - 1; b >= 0; b--) fputc((value >> b) & 1 ? '1' : '0', stream);
}

static void writebitcharacter(FILE* stream, unsigned char c) {
    fputs("`0#", stream);
    writebits(stream, c, 8);
    fputc('`', stream);
}

// A character inside a precise string. The translator reads a doubled
// quote as one and drops a double quote, so that one goes as its bits.
static void writequoted(FILE* stream, unsigned char c) {
    if (c == '"') {
        writebitcharacter(stream, c);
        return;
    }
    if (c == '\'') fputc('\'', stream);
    fputc(c, stream);
}

static void pushrestempty(FILE* stream, const space& empty);
static void printshape(FILE* stream, const space& s);

// In program text an empty is written as what reads back as it: #NIL the
// empty vector of depth 0, the empty vector literal with its axes any
// other, REST of a scalar the empty of rank 0. Among the words of a
// program #NIL has a blank before it and no line end, as a literal there
// has. A guarded one keeps its prefixes on its line.
static void printempty(FILE* stream, int depth, int precise, const space& empty, place where) {
    indentation(stream, depth);
    if (depth == 0 && !precise) {
        fputs(".\n", stream);
        return;
    }
    bool text = programtext(precise, where);
    if (text && empty.rank == 0) {
        pushrestempty(stream, empty);
        return;
    }
    bool literal = text && (empty.rank != 1 || empty.depth != 0);
    bool amongwords = text && depth == 0 && where == AMONGWORDS;
    if (literal) {
        fputs(" ( )", stream);
        printshape(stream, empty);
    } else {
        fputs(amongwords ? " #NIL" : "#NIL", stream);
    }
    writeguards(stream, empty);
    if (!text || depth != 0 || !(literal || amongwords)) fputc('\n', stream);
}

// An integral real prints as an integer. A scalar admits the integer limit
// itself, an element of a mixed value must stay below it. The copy is
// local: the data block is shared and its kind is what the flags say.
static element simplest(const element& e, bool scalar) {
    if (e.kind != REAL || std::isnan(e.value.real)) return e;
    double x = e.value.real;
    double magnitude = std::fabs(x);
    bool fits = scalar ? magnitude <= INTEGER_LIMIT : magnitude < INTEGER_LIMIT;
    if (!fits || x != std::floor(x)) return e;
    element n = e;
    n.kind = INTEGER;
    n.value.integer = static_cast<int64_t>(x);
    return n;
}

// ---------------------------------------------------------- hypercomplex

static int cartesianparts(const element& e, double* parts) {
    const double* source = e.kind == COMPLEX      ? e.value.complex_
                           : e.kind == QUATERNION ? e.quaternion
                                                  : e.value.octonion;
    int n = e.kind == COMPLEX ? 2 : e.kind == QUATERNION ? 4 : 8;
    for (int k = 0; k < n; k++) parts[k] = source[k];
    return n;
}

static int polarparts(const element& e, double* parts) {
    switch (e.kind) {
    case COMPLEX:
        polarcomplex(parts, e.value.complex_);
        addflops0(4);  // the printer counts 10 for its conversion, the kernel 6 of them
        return 2;
    case QUATERNION:
        polarquat(parts, e.quaternion);
        return 4;
    default:
        polarocto(parts, e.value.octonion);
        return 8;
    }
}

// The index of the last part that is not 0 (NaN counts as not 0); part 0
// is always written.
static int lastpart(const double* parts, int n) {
    int last = 0;
    for (int k = 1; k < n; k++)
        if (parts[k] != 0) last = k;
    return last;
}

static void writeparts(FILE* stream, int precise, const double* parts, int last,
                       const char* letters) {
    writereal(stream, precise, parts[0]);
    for (int k = 1; k <= last; k++) {
        fputc(letters[k - 1], stream);
        writereal(stream, precise, parts[k]);
    }
}

static bool sameparts(const double* a, const double* b, int n) {
    for (int k = 0; k < n; k++) {
        bool same = a[k] == b[k] ? std::signbit(a[k]) == std::signbit(b[k])
                                 : std::isnan(a[k]) && std::isnan(b[k]);
        if (!same) return false;
    }
    return true;
}

// x moved by steps units in the last place.
static double nextto(double x, int steps) {
    for (; steps > 0; steps--) x = std::nextafter(x, INFINITY);
    for (; steps < 0; steps++) x = std::nextafter(x, -INFINITY);
    return x;
}

// Polar text goes through cosines and sines on the way back and need not
// give the stored components again. Tells whether it does, after moving a
// complex value's two parts by up to two units in the last place, which
// then stand in parts. The trials are not the print's floating-point work.
static bool polarreadsback(const element& e, double* parts, int n, bool degrees) {
    double stored[8], back[8], trial[8] = {};
    cartesianparts(e, stored);
    double flops = coprocessing.slotzeroflops->load(std::memory_order_relaxed);
    int trials = n == 2 ? 25 : 1;
    bool found = false;
    for (int t = 0; t < trials && !found; t++) {
        for (int k = 0; k < n; k++) trial[k] = parts[k];
        if (t > 0) {
            trial[0] = nextto(parts[0], t % 5 - 2);
            trial[1] = nextto(parts[1], t / 5 - 2);
            if (trial[1] == 0) continue;  // the angle would no longer be written
        }
        cartesianpolar(back, trial, n, degrees);  // as the translator reads it
        found = sameparts(back, stored, n);
    }
    coprocessing.slotzeroflops->store(flops, std::memory_order_relaxed);
    if (found)
        for (int k = 0; k < n; k++) parts[k] = trial[k];
    return found;
}

// The part whose letter tells the reader the kind: "i" or "p" for a complex
// number (a real after "#" is one too), "j" or "q" for a quaternion, "l" or
// "s" for an octonion.
static int kindpart(uint32_t kind, bool hashmark) {
    if (kind == COMPLEX) return hashmark ? 0 : 1;
    return kind == QUATERNION ? 2 : 4;
}

// A named element is written by its name; in program text only where the
// reader takes the name back as the same element, any other by its value.
static bool byname(const printing& p, const element& e) {
    return (e.attributes & NAMED) && (!p.text || readsbackbyname(e));
}

// A polar element's parts as polar text writes them: the magnitude and the
// angles (in degrees where it shows them so) up to the last one written,
// which in program text is at least the letter of its kind, so that it
// reads back as a polar number of its kind.
struct polarwriting {
    double parts[8];
    int n, last;
    bool degrees;
};
static polarwriting polartext(const element& e, bool text) {
    polarwriting w;
    w.n = polarparts(e, w.parts);
    w.last = std::max(lastpart(w.parts, w.n), text ? kindpart(e.kind, false) : 0);
    w.degrees = w.last > 0 && (e.attributes & DEGREES);
    if (w.degrees)
        for (int k = 1; k <= w.last; k++) w.parts[k] *= DEGREESPERRADIAN;
    return w;
}

// Whether the polar text gives the element's components back.
static bool polarexact(const element& e, polarwriting& w) {
    return w.last == 0 || polarreadsback(e, w.parts, w.n, w.degrees);
}

// The word that gives a hypercomplex element its form again after the
// number of its components, where no literal gives that form: POLAR for a
// polar number that no polar text gives back (w then holds its polar text
// otherwise), POLAR or CARTESIAN for what they make of a number marked
// "#" (forms 72 and 24); none for any other element. The look is not the
// print's floating-point work.
static const char* formword(const element& e, polarwriting& w) {
    if (e.kind < COMPLEX || e.kind > OCTONION) return nullptr;
    if (e.form == (FORM_POLAR | FORM_NUMBER)) return "POLAR";
    if (e.form == (FORM_CARTESIAN | FORM_NUMBER)) return "CARTESIAN";
    if (e.form != FORM_POLAR) return nullptr;
    double flops = coprocessing.slotzeroflops->load(std::memory_order_relaxed);
    w = polartext(e, true);
    bool exact = polarexact(e, w);
    coprocessing.slotzeroflops->store(flops, std::memory_order_relaxed);
    return exact ? nullptr : "POLAR";
}

static void writeword(FILE* stream, const char* word);

// The marks and the components, up to the letter of the element's kind in
// program text (a "#" before it keeps it from reading as a name or as a
// simpler kind), and after it the word of its form and DEG, where the
// element stands alone among words.
static void printbywords(printing& p, const element& e, const char* word) {
    bool hashmark = e.form & FORM_NUMBER;
    if (hashmark) fputc('#', p.stream);
    if (e.attributes & RMARK) fputc('r', p.stream);
    double parts[8];
    int n = cartesianparts(e, parts);
    writeparts(p.stream, PRECISE, parts, std::max(lastpart(parts, n), kindpart(e.kind, hashmark)),
               "ijklmno");
    if (!p.alone) return;
    writeword(p.stream, word);
    if (e.attributes & DEGREES) writeword(p.stream, "DEG");
}

static void printhypercomplex(printing& p, const element& e) {
    FILE* f = p.stream;
    if (e.kind == COMPLEX && byname(p, e)) {
        writename(f, e.name);
        return;
    }
    fputc(' ', f);
    polarwriting w{};
    if (p.text)
        if (const char* word = formword(e, w)) {
            printbywords(p, e, word);
            return;
        }
    bool hashmark = p.precise && e.form == FORM_NUMBER;
    if (hashmark) fputc('#', f);
    if (e.attributes & RMARK) fputc('r', f);
    // In program text a mark stands before a number of the element's own
    // kind, its parts written up to the letter of the kind even where they
    // are 0 ("r2" would be a name, "#1" is a complex number). Unmarked
    // numbers drop their trailing zero parts and read back as a simpler kind.
    bool marked = hashmark || (e.attributes & RMARK);
    int least = p.text && marked ? kindpart(e.kind, hashmark) : 0;
    double parts[8];
    if (!is_polar_tag(e.form)) {
        int n = cartesianparts(e, parts);
        writeparts(f, p.precise, parts, std::max(lastpart(parts, n), least), "ijklmno");
        return;
    }
    // Components are stored cartesian; FORM_POLAR only says how they show,
    // and where a precise print shows no polar text that gives them back,
    // they show as they are.
    bool known = p.text && e.form == FORM_POLAR;  // formword found its polar text exact
    if (!known) w = polartext(e, p.text);
    if (known || !p.precise || polarexact(e, w)) {
        if (w.degrees) fputc('d', f);
        writeparts(f, p.precise, w.parts, w.last, "pqrstuv");
        return;
    }
    int n = cartesianparts(e, parts);
    writeparts(f, PRECISE, parts, lastpart(parts, n), "ijklmno");
}

// -------------------------------------------------------------- elements

static void printtail(FILE* stream, int depth, int precise, const space& s, place where);

// #NIL is not read inside a vector literal: an empty subarray is written
// as the empty literal of its kind. Inside an enclosed scalar (depth -1)
// the enclosing parentheses are that literal already.
static void printemptyliteral(FILE* stream, int depth, const space& empty) {
    if (depth < 0) return;
    fputs(empty.flags & HASASCII ? " ''" : " ( )", stream);
    printtail(stream, depth + 1, PRECISE, empty, ELEMENT);
}

// A file name as a string, which is what a file element can be written as
// inside a literal.
static void printfilename(FILE* stream, const element& file) {
    fputs(" '", stream);
    const char* name = file.name;
    for (size_t i = 0, n = name ? stringlength(name) : 0; i < n; i++)
        writequoted(stream, static_cast<unsigned char>(name[i]));
    fputc('\'', stream);
}

static void printelement(printing& p, int depth, const element& e);

// The body of an enclosed scalar (depth -1) in precise mode. The enclosing
// parentheses are its own, so it is written as the elements of a vector
// literal, without a shape, and a string as its characters one by one.
static void printbody(FILE* stream, const space& body) {
    bool characters = (body.flags & HASASCII) && !(body.flags & MIXED);
    if (!characters || !body.data_pointer) {
        printvalue(stream, 0, PRECISE, body, BODY);
        return;
    }
    printing p = startprint(stream, PRECISE, BODY);
    uint32_t count = elementcount(body);
    for (uint32_t i = 0; i < count; i++) printelement(p, 0, body.data_pointer[i]);
    fflush(stream);
}

// A scalar of a number or a character (a file element inside a literal is
// written as its name).
static bool isplainscalar(const space& s) {
    if (s.rank != 0 || !s.data_pointer || (s.flags & (STRUCTURED | ISEMPTY))) return false;
    uint32_t kind = s.data_pointer[0].kind;
    return kind >= ASCII && kind <= OCTONION;
}

// "`<", an element and ">`": the scalar of that element. In a vector literal
// it is a subarray holding the scalar, which is how a subarray holding a
// plain scalar is written; alone, with a subarray as its element, it is an
// enclosed scalar as FIRST and the scalar functions make it.
static void printscalarof(printing& p, int depth, const element& e) {
    fputs(" `<", p.stream);
    printelement(p, depth, e);
    fputs(" >`", p.stream);
    p.charrun = false;
}

static void printsubarray(printing& p, int depth, const element& e) {
    FILE* f = p.stream;
    if (e.attributes & NAMED) {
        writename(f, e.name);
        p.charrun = false;
        return;
    }
    const space& sub = *e.value.subarray;
    if (p.precise && (sub.flags & ISEMPTY)) {
        printemptyliteral(f, depth, sub);
        p.charrun = false;
        return;
    }
    if (p.precise && depth < 0) {
        // the blanks that the display form puts around a body of numbers
        bool blanks = !(sub.flags & HASASCII);
        if (blanks) fputc(' ', f);
        printbody(f, sub);
        if (blanks) fputc(' ', f);
        p.charrun = false;
        return;
    }
    if (p.text && isplainscalar(sub)) {
        printscalarof(p, depth, simplest(sub.data_pointer[0], true));
        return;
    }
    place inner = p.text ? ELEMENT : SHOWN;
    if (sub.flags & HASASCII) {
        printvalue(f, depth + 1, PRECISE, sub, inner);
        p.charrun = true;
        return;
    }
    if (p.precise) {
        printvalue(f, depth + 1, PRECISE, sub, inner);
    } else {
        fputc(' ', f);
        printvalue(f, depth + 1, DISPLAY, sub, ALONE);
        fputc(' ', f);
    }
    p.charrun = false;
}

static void printascii(printing& p, const element& e) {
    FILE* f = p.stream;
    if (!p.precise) {
        if (!p.charrun) fputc(' ', f);
        fputc(e.value.ascii, f);
        p.charrun = true;
        return;
    }
    // A vector literal reads no newline between quotes, and the input
    // routine reads a NUL as a blank: in program text those go as bits too,
    // as the bit character, since bare bits in a vector literal are an
    // integer.
    unsigned char c = e.value.ascii;
    if (e.form == FORM_BINARY || (p.text && (c == '\n' || c == 0))) {
        fputc(' ', f);
        if (p.text) {
            writebitcharacter(f, c);
        } else {
            fputs("0#", f);
            writebits(f, c, 8);
        }
        return;
    }
    // A vector literal reads four quotes as the quote character.
    fputs(" '", f);
    if (e.value.ascii == '\'') fputc('\'', f);
    fputc(e.value.ascii, f);
    fputc('\'', f);
}

static void printunicode(printing& p, const element& e) {
    FILE* f = p.stream;
    if (p.precise) {
        fprintf(f, " '%X'", e.value.unicode);
        return;
    }
    if (!p.charrun) fputc(' ', f);
    fprintf(f, "%X", e.value.unicode);
    p.charrun = true;
}

static void printinteger(printing& p, const element& e) {
    FILE* f = p.stream;
    if (byname(p, e))
        writename(f, e.name);
    else if (e.form == FORM_BOOLEAN)
        fputs(e.value.integer ? " T" : " F", f);
    else if (e.form == FORM_BINARY && p.precise && e.value.integer >= 0 &&
             e.value.integer <= 0xFFFFFFFF) {
        // 32 bits read back as an unsigned number: any other integer is
        // written as its number
        fputs(" 0#", f);
        writebits(f, static_cast<uint64_t>(e.value.integer), 32);
    } else {
        char digits[24] = {' '};
        auto written = std::to_chars(digits + 1, digits + sizeof digits, e.value.integer);
        fwrite(digits, 1, static_cast<size_t>(written.ptr - digits), f);
    }
}

static void printreal(printing& p, const element& e) {
    FILE* f = p.stream;
    if (byname(p, e)) {
        writename(f, e.name);
        return;
    }
    fputc(' ', f);
    double x = e.value.real;
    // A whole number within the integers is read back as an integer: in
    // precise mode one of the reals (an array of reals is not made simpler)
    // keeps its point.
    if (p.precise && x == std::floor(x) && std::fabs(x) <= INTEGER_LIMIT) {
        char digits[24];
        auto written = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(x));
        if (std::signbit(x) && x == 0) fputc('-', f);
        fwrite(digits, 1, static_cast<size_t>(written.ptr - digits), f);
        fputs(".0", f);
        return;
    }
    writereal(f, p.precise, x);
}

static void printelement(printing& p, int depth, const element& e) {
    switch (e.kind) {
    case SUBARRAY:
        printsubarray(p, depth, e);
        return;
    case ASCII:
        printascii(p, e);
        return;
    case UNICODE:
        printunicode(p, e);
        return;
    case INTEGER:
        printinteger(p, e);
        break;
    case REAL:
        printreal(p, e);
        break;
    case COMPLEX:
    case QUATERNION:
    case OCTONION:
        printhypercomplex(p, e);
        break;
    case FILEKIND:
        if (p.precise) {
            printfilename(p.stream, e);
            break;
        }
        [[fallthrough]];
    default:
        fputs(" ???", p.stream);
        break;
    }
    p.charrun = false;
}

// --------------------------------------------------------------- values

// Entry k: the product of the lengths of axes 0 to k.
static std::vector<int64_t> shapeproducts(const space& s) {
    std::vector<int64_t> products;
    if (s.rank < 1 || !s.shape_pointer) return products;
    int64_t product = 1;
    for (int k = 0; k < s.rank; k++) {
        product *= s.shape_pointer[k].value.integer;
        products.push_back(product);
    }
    return products;
}

// Display mode: one newline before element i for each axis whose block of
// elements ends there.
static void linebreaks(FILE* stream, const std::vector<int64_t>& products, uint32_t i) {
    if (i == 0) return;
    for (auto product = products.rbegin(); product != products.rend(); ++product)
        if (*product > 0 && i % *product == 0) fputc('\n', stream);
}

// A long value on the console can be interrupted between its elements.
static void flushevery100(const printing& p, uint32_t i) {
    if ((i + 1) % 100 != 0) return;
    fflush(p.stream);
    if (!p.precise && p.stream == stdout) pollsignals();
}

// A vector's length is its element count; higher ranks write their axes.
static void printshape(FILE* stream, const space& s) {
    if ((s.flags & ISSCALAR) || s.rank < 2) return;
    fputs(" [", stream);
    for (int k = 0; k < s.rank; k++)
        fprintf(stream, " %ld", static_cast<long>(s.shape_pointer[k].value.integer));
    fputs(" ]", stream);
}

// The body of an enclosed literal has neither shape nor tail, as at depth 0
// in display mode.
static void printtail(FILE* stream, int depth, int precise, const space& s, place where) {
    if ((precise || depth != 0) && where != BODY) printshape(stream, s);
    fflush(stream);
}

static bool plaincharacter(const element& e, const char* among) {
    return e.kind == ASCII && e.form != FORM_BINARY && e.value.ascii != 0 &&
           std::strchr(among, e.value.ascii);
}

// Whether the element is written beginning with a backquote: a bit
// character, or a backquote itself.
static bool opensbackquoted(const element& e) {
    return e.kind == ASCII && (e.form == FORM_BINARY || e.value.ascii == '"' ||
                               e.value.ascii == 0 || e.value.ascii == '`');
}

// Whether the backquote at i, followed by "0#", bit digits and a backquote,
// would read as a bit character.
static bool opensbitcharacter(const element* data, uint32_t i, uint32_t n) {
    if (i + 3 >= n || !plaincharacter(data[i + 1], "0") || !plaincharacter(data[i + 2], "#"))
        return false;
    uint32_t j = i + 3;
    while (j < n && plaincharacter(data[j], "01|")) j++;
    return j > i + 3 && j < n && opensbackquoted(data[j]);
}

// Which characters of a string in program text go as their bits, besides a
// double quote: a NUL (the input routine reads it as a blank) and a
// backquote that would open a bit character. Inside a vector literal the
// first two characters of a string must not read as a character element
// (a quote, one character and a quote; or three quotes).
static bool writtenasbits(const element* data, uint32_t i, uint32_t n, place where) {
    unsigned char c = data[i].value.ascii;
    if (c == 0) return true;
    if (c == '`') return opensbitcharacter(data, i, n);
    return where == ELEMENT && i <= 1 && c == '\'';
}

static void printcharacters(printing& p, int depth, const space& s, const element* data,
                            const std::vector<int64_t>& products, place where) {
    FILE* f = p.stream;
    if (p.precise)
        fputs(" '", f);
    else if (depth != 0)
        fputc(' ', f);
    for (uint32_t i = 0; i < s.elements; i++) {
        if (!p.precise) linebreaks(f, products, i);
        const element& e = data[i];
        if (e.kind == ASCII) {
            bool bits = e.form == FORM_BINARY || (p.text && writtenasbits(data, i, s.elements, where));
            if (p.precise && bits)
                writebitcharacter(f, e.value.ascii);
            else if (p.precise)
                writequoted(f, e.value.ascii);
            else
                fputc(e.value.ascii, f);
        } else if (e.kind == UNICODE)
            fprintf(f, "%X", e.value.unicode);
        flushevery100(p, i);
    }
    if (p.precise) fputc('\'', f);
}

// An enclosed value in program text, as the instruction that made it left
// it: "`<" its element ">`" for a scalar (FIRST, the scalar functions),
// "`{" the value held "}`" for an atom (ATOM), a plain scalar bare. The
// enclosed literal, of depth 0, keeps its own form.
static bool printenclosure(printing& p, int depth, const space& s) {
    const element& e = s.data_pointer[0];
    if (!p.text || s.elements != 1 || e.kind != SUBARRAY || (s.rank == 0 && s.depth == 0))
        return false;
    if (s.rank == 0) {
        printscalarof(p, depth, e);
        return true;
    }
    const space& held = *e.value.subarray;
    fputs(" `{", p.stream);
    printelement(p, depth, isplainscalar(held) ? simplest(held.data_pointer[0], true) : e);
    fputs(" }`", p.stream);
    p.charrun = false;
    return true;
}

static void printgeneral(printing& p, int depth, const space& s, const element* data,
                         const std::vector<int64_t>& products, place where) {
    FILE* f = p.stream;
    bool enclosed = (s.flags & ISSCALAR) && (s.flags & STRUCTURED);
    if (enclosed && printenclosure(p, depth, s)) {
        printtail(f, depth, p.precise, s, where);
        return;
    }
    bool parens = !enclosed && where != BODY && (p.precise || depth != 0) && s.depth != 0;
    if (enclosed) {
        fputs(" `(", f);
        depth = -1;  // its subarray prints at depth 0
    } else if (parens)
        fputs(" (", f);
    bool mixed = s.flags & MIXED;
    for (uint32_t i = 0; i < s.elements; i++) {
        if (!p.precise) linebreaks(f, products, i);
        printelement(p, depth, mixed ? simplest(data[i], false) : data[i]);
        flushevery100(p, i);
    }
    if (enclosed) {
        fputs(" )`", f);
        // The inside's own shape, which the translator reads after the literal.
        const element& inside = data[0];
        if (p.precise && inside.kind == SUBARRAY && !(inside.attributes & NAMED))
            printshape(f, *inside.value.subarray);
    } else if (parens)
        fputs(" )", f);
    printtail(f, depth, p.precise, s, where);
}

// A scalar prints as a one-element array, from the given element. In
// program text a text of one element is a vector literal of that
// character: a string of one character reads as a scalar.
static void printelements(FILE* stream, int depth, int precise, const space& s,
                          const element* data, place where) {
    printing p = startprint(stream, precise, where);
    p.alone = p.text && s.rank == 0 && (where == ALONE || where == AMONGWORDS);
    std::vector<int64_t> products;
    if (!precise) products = shapeproducts(s);
    bool onecharacter = p.text && s.rank > 0 && s.elements == 1;
    if ((s.flags & HASASCII) && !(s.flags & MIXED) && !onecharacter) {
        printcharacters(p, depth, s, data, products, where);
        printtail(stream, depth, precise, s, where);
    } else
        printgeneral(p, depth, s, data, products, where);
}

static void printscalar(FILE* stream, int depth, int precise, const space& s, place where) {
    const element& e = s.data_pointer[0];
    // The hidden constant of a circular or power word shows nothing; in
    // program text it is its number, so that it comes back.
    if (hiddenconstant(e) && !precise) return;
    if (e.kind == FILEKIND && precise) {
        printfilename(stream, e);
        return;
    }
    if ((e.attributes & NAMED) && e.kind != QUATERNION) {
        writename(stream, e.name);
        return;
    }
    element simple = simplest(e, true);
    printelements(stream, depth, precise, s, &simple, where);
}

static void printunguarded(FILE* stream, int depth, int precise, const space& s, place where) {
    // #NIL reads back as an empty vector of numbers: an empty text in
    // program text is the empty string, so that a saved '' WRITE still
    // writes to the console.
    if ((s.flags & ISEMPTY) && (s.flags & HASASCII) && programtext(precise, where)) {
        printemptyliteral(stream, depth, s);
        return;
    }
    if (s.rank >= RANK_LOCALVARIABLE && s.rank <= RANK_INVALID) {
        listcell(stream, depth, precise, s);
        return;
    }
    if (s.rank < 0) {
        fputs(" ???", stream);
        return;
    }
    if (!s.data_pointer) {
        fputs(precise || depth != 0 ? " #NIL" : " .", stream);
        return;
    }
    if (s.rank == 0)
        printscalar(stream, depth, precise, s, where);
    else
        printelements(stream, depth, precise, s, s.data_pointer, where);
}

// ---------------------------------------------------- values as programs

static bool isfilevalue(const space& s) {
    return s.rank == 0 && (s.flags & HASFILE) && s.data_pointer &&
           s.data_pointer[0].kind == FILEKIND;
}

// An empty inside a vector literal reads as an array of depth 1.
static bool readsnested(const space& empty) { return empty.rank > 0 && empty.depth == 1; }

// An enclosed literal reads what it holds as an array: a vector of what is
// written, or an array of the shape written after it.
static bool holdsarray(const space& literal) {
    const space& held = *literal.data_pointer[0].value.subarray;
    return held.rank > 0 && !(held.flags & ISSCALAR);
}

// Whether some part of the value is one that no literal reads back: a cell
// or a file held in it, an empty held in it that is not what an empty
// inside a literal reads as, an enclosed literal around anything but an
// array, a number whose form only a word after it gives. Such a value is
// written as the program that builds it. The walk keeps its own stack: a
// value may nest deeper than the C++ stack would go.
static bool needsprogram(const space& value) {
    constexpr uint32_t LOOKED = STRUCTURED | HASFILE | HASCOMPLEX | HASQUATERNION | HASOCTONION;
    std::vector<const space*> pending{&value};
    while (!pending.empty()) {
        const space& v = *pending.back();
        pending.pop_back();
        if (!v.data_pointer || !(v.flags & LOOKED)) continue;
        if (literalscalar(v) && v.data_pointer[0].kind == SUBARRAY && !holdsarray(v)) return true;
        uint32_t count = elementcount(v);
        for (uint32_t i = 0; i < count; i++) {
            const element& e = v.data_pointer[i];
            if (e.kind == FILEKIND) return true;
            polarwriting w;
            if (formword(e, w)) return true;
            if (e.kind != SUBARRAY || (e.attributes & NAMED)) continue;
            const space& held = *e.value.subarray;
            if (held.rank < 0 || ((held.flags & ISEMPTY) && !readsnested(held))) return true;
            pending.push_back(&held);
        }
    }
    return false;
}

// In program text each word is a cell of its own.
static void writeword(FILE* stream, const char* word) {
    textcell();
    fputc(' ', stream);
    writebuiltin(stream, word, std::strlen(word));
}

static void printalone(FILE* stream, const space& s, place where);

// The value pushed by the program text written for it.
static void pushvalue(FILE* stream, const space& s) { printalone(stream, s, AMONGWORDS); }

// The vector of one element holding the value, and the scalar of that
// element.
static void pushholding(FILE* stream, const space& held) {
    pushvalue(stream, held);
    writeword(stream, "ATOM");
    textcell();
    fputs(" ( 1 )", stream);
    writeword(stream, "RESHAPE");
}

static void pushscalarof(FILE* stream, const space& held) {
    pushholding(stream, held);
    writeword(stream, "FIRST");
}

static void pushfile(FILE* stream, const element& file);
static void pushelement(FILE* stream, const element& e);

static bool issubarray(const element& e) { return e.kind == SUBARRAY && !(e.attributes & NAMED); }

// The vector of the one element.
static void pushonevector(FILE* stream, const element& e) {
    if (issubarray(e)) {
        pushholding(stream, *e.value.subarray);
        return;
    }
    pushelement(stream, e);
    writeword(stream, "RAVEL");
}

// A mark among the elements would be the one that COLLECT stops at.
static bool holdsmark(const space& v) {
    for (uint32_t i = 0; i < v.elements; i++) {
        const element& e = v.data_pointer[i];
        if (issubarray(e) && e.value.subarray->rank == RANK_OPERATOR && e.value.subarray->opcode == MARK)
            return true;
    }
    return false;
}

// What COLLECT makes into the element: a scalar gives its element, any
// other value goes into a subarray.
static void pushelement(FILE* stream, const element& e) {
    if (e.kind == FILEKIND) {
        pushfile(stream, e);
        return;
    }
    printing p = startprint(stream, PRECISE, ALONE);
    if (!issubarray(e)) {
        textcell();
        p.alone = true;
        printelement(p, 0, simplest(e, false));
        return;
    }
    const space& held = *e.value.subarray;
    bool literal = !((held.flags & ISEMPTY) && !readsnested(held)) && !needsprogram(held);
    if (held.rank >= 0 && literal) {
        textcell();
        printscalarof(p, 0, e);
    } else if (held.rank == 0 && held.data_pointer)
        pushscalarof(stream, held);
    else
        pushvalue(stream, held);
}

// An enclosed literal of depth 0 whose inside no literal writes: what
// EACH makes of one, a function giving the inside.
static void pusheach(FILE* stream, const space& held) {
    textcell();
    fputs(" `( 0 )`", stream);
    textcell();
    fputs(" MONADIC", stream);
    {
        insidebody body;
        writeword(stream, "DISCARD");
        pushvalue(stream, held);
    }
    fputs(" ;", stream);
    writeword(stream, "EACH");
}

// A value that no literal reads back is written as the program that
// builds it, its elements one by one: a vector collected, an array
// reshaped from one, an atom or the scalar of an element made of what
// they hold.
static void printbuilt(FILE* stream, const space& v) {
    const element* data = v.data_pointer;
    if (v.rank == 0) {
        if (!issubarray(data[0]))
            pushelement(stream, data[0]);
        else if (literalscalar(v))
            pusheach(stream, *data[0].value.subarray);
        else
            pushscalarof(stream, *data[0].value.subarray);
        return;
    }
    if (v.flags & ISSCALAR) {
        pushvalue(stream, *data[0].value.subarray);
        writeword(stream, "ATOM");
        return;
    }
    if (v.elements == 1) {
        pushonevector(stream, data[0]);
    } else if (holdsmark(v)) {
        for (uint32_t i = 0; i < v.elements; i++) {
            pushonevector(stream, data[i]);
            if (i > 0) writeword(stream, "CATENATE");
        }
    } else {
        writeword(stream, "MARK");
        for (uint32_t i = 0; i < v.elements; i++) pushelement(stream, data[i]);
        writeword(stream, "COLLECT");
    }
    if (v.rank == 1) return;
    textcell();
    fputs(" (", stream);
    for (int k = 0; k < v.rank; k++) fprintf(stream, " %ld", static_cast<long>(v.shape_pointer[k].value.integer));
    fputs(" )", stream);
    writeword(stream, "RESHAPE");
}

// A file is the OPEN that makes it again: its name, the value it keeps,
// and OPEN of its kind, which opens the file again only when it was open.
static void pushfile(FILE* stream, const element& file) {
    const filestream* handle = file.value.file.stream;
    textcell();
    printfilename(stream, file);
    pushvalue(stream, *file.value.file.saved);
    textcell();
    fputs(file.attributes & RMARK ? " LSB" : "", stream);
    fputs(handle && handle->handle ? " SAVED OPEN" : " CLOSED OPEN", stream);
}

// The empty of rank 0 that REST makes of a scalar.
static void pushrestempty(FILE* stream, const space& empty) {
    textcell();
    fputs(empty.flags & HASASCII ? " ' '" : " 0", stream);
    writeword(stream, "REST");
}

// A cell of a body under prefixes, whatever its kind, is written with them.
static void printvalue(FILE* stream, int depth, int precise, const space& s, place where) {
    if ((s.flags & ISEMPTY) && !(programtext(precise, where) && (s.flags & HASASCII))) {
        printempty(stream, depth, precise, s, where);
        return;
    }
    printunguarded(stream, depth, precise, s, where);
    if ((precise || depth != 0) && where != BODY) writeguards(stream, s);
    fflush(stream);
}

// Program text at the top of a sentence, for the value to be pushed: a
// literal or a cell where one reads it back, else the program that builds
// it.
static void printalone(FILE* stream, const space& s, place where) {
    if (isfilevalue(s)) {
        pushfile(stream, s.data_pointer[0]);
    } else if (s.rank == 0 && (s.flags & ISEMPTY)) {
        pushrestempty(stream, s);
    } else if (s.rank >= 0 && s.data_pointer && needsprogram(s)) {
        printbuilt(stream, s);
    } else {
        textcell();
        printvalue(stream, 0, PRECISE, s, where);
    }
    fflush(stream);
}

// A value that prints as one literal counts one cell however long it is;
// anything else is counted by a print that writes nowhere.
int programcells(const space& value) {
    bool literal = value.rank >= 0 && value.data_pointer && !isfilevalue(value) && !needsprogram(value);
    if (literal && !hiddenconstant(value)) return 1;
    sentencewriter counting{nowhere(), INT32_MAX};
    writingto counted(&counting);
    printinto(nowhere(), PRECISE, value);
    return counting.used;
}

void disass(FILE* stream, const char* prefix, int depth, int precise, space s) {
    fputs(prefix, stream);
    if (precise && depth == 0)
        printalone(stream, s, ALONE);
    else
        printvalue(stream, depth, precise, s, ALONE);
}

void printout(FILE* stream, const char* prefix, int precise, const space& value) {
    PrintOut = 1;
    disass(stream, prefix, 0, precise, value);
    PrintOut = 0;
}

// A print into a stream clears PrintOut when it unwinds too.
template <class Print>
static void printguarded(Print print) {
    PrintOut = 1;
    try {
        print();
    } catch (...) {
        PrintOut = 0;
        throw;
    }
    PrintOut = 0;
}

void printinto(FILE* stream, int precise, const space& value) {
    printguarded([&] { disass(stream, "", 0, precise, value); });
}

void printappended(FILE* stream, const space& value) {
    printguarded([&] { printalone(stream, value, AMONGWORDS); });
}

void dump(FILE* stream, const char* prefix, space s) { printout(stream, prefix, DISPLAY, s); }

void dumpstack(FILE* stream, space* first, space* last, int room) {
    sentencewriter text{stream, room};
    writingto into(&text);
    for (space* entry = first; entry <= last; entry++) {
        text.piece(programcells(*entry));
        printinto(stream, PRECISE, *entry);
        fputc('\n', stream);
    }
    text.end();
}
