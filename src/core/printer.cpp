// The value printer: every value that is shown or stored as text.
//
// Display mode is for people; precise mode writes program text that the
// translator reads back. Cells are handed to the listing (listing.cpp).
#include "tavrin/printer.h"

#include <cmath>
#include <vector>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/math.h"
#include "tavrin/support.h"

namespace {

constexpr double DEGREESPERRADIAN = 57.29577951308232;

// One print in progress.
struct printing {
    FILE* stream;
    int precise;
    bool charrun;  // display mode: the last thing written joins the next character
};

}  // namespace

static void printvalue(FILE* stream, int depth, int precise, const space& s, bool bare);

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
static void writereal(FILE* stream, int precise, double x) {
    if (std::isnan(x))
        fputs("nan", stream);
    else
        fprintf(stream, precise ? "%.17lg" : "%.10lg", x);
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

static void printempty(FILE* stream, int depth, int precise) {
    indentation(stream, depth);
    fputs(depth == 0 && !precise ? ".\n" : "#NIL\n", stream);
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
    double stored[8], back[8], trial[8];
    cartesianparts(e, stored);
    double flops = from_coprocessor[0].current_flops.load(std::memory_order_relaxed);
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
    from_coprocessor[0].current_flops.store(flops, std::memory_order_relaxed);
    if (found)
        for (int k = 0; k < n; k++) parts[k] = trial[k];
    return found;
}

static void printhypercomplex(printing& p, const element& e) {
    FILE* f = p.stream;
    if (e.kind == COMPLEX && (e.attributes & NAMED)) {
        writename(f, e.name);
        return;
    }
    fputc(' ', f);
    if (p.precise && e.form == FORM_NUMBER) fputc('#', f);
    if (e.attributes & RMARK) fputc('r', f);
    double parts[8];
    if (!is_polar_tag(e.form)) {
        int n = cartesianparts(e, parts);
        writeparts(f, p.precise, parts, lastpart(parts, n), "ijklmno");
        return;
    }
    // Components are stored cartesian; FORM_POLAR only says how they show.
    int n = polarparts(e, parts);
    int last = lastpart(parts, n);
    bool degrees = last > 0 && (e.attributes & DEGREES);
    if (degrees)
        for (int k = 1; k <= last; k++) parts[k] *= DEGREESPERRADIAN;
    // Program text must give the same value back: where no polar text does,
    // the components are written.
    if (p.precise && last > 0 && !polarreadsback(e, parts, n, degrees)) {
        n = cartesianparts(e, parts);
        writeparts(f, PRECISE, parts, lastpart(parts, n), "ijklmno");
        return;
    }
    if (degrees) fputc('d', f);
    writeparts(f, p.precise, parts, last, "pqrstuv");
}

// -------------------------------------------------------------- elements

static void printtail(FILE* stream, int depth, int precise, const space& s, bool bare);

// #NIL is not read inside a vector literal: an empty subarray is written
// as the empty literal of its kind. Inside an enclosed scalar (depth -1)
// the enclosing parentheses are that literal already.
static void printemptyliteral(FILE* stream, int depth, const space& empty) {
    if (depth < 0) return;
    fputs(empty.flags & HASASCII ? " ''" : " ( )", stream);
    printtail(stream, depth + 1, PRECISE, empty, false);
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
        printvalue(stream, 0, PRECISE, body, true);
        return;
    }
    printing p{stream, PRECISE, false};
    uint32_t count = body.rank == 0 ? 1 : body.elements;
    for (uint32_t i = 0; i < count; i++) printelement(p, 0, body.data_pointer[i]);
    fflush(stream);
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
    if (sub.flags & HASASCII) {
        printvalue(f, depth + 1, PRECISE, sub, false);
        p.charrun = true;
        return;
    }
    if (p.precise) {
        printvalue(f, depth + 1, PRECISE, sub, false);
    } else {
        fputc(' ', f);
        printvalue(f, depth + 1, DISPLAY, sub, false);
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
    if (e.form == FORM_BINARY) {
        fputs(" 0#", f);
        writebits(f, e.value.ascii, 8);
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
    if (e.attributes & NAMED)
        writename(f, e.name);
    else if (e.form == FORM_BOOLEAN)
        fputs(e.value.integer ? " T" : " F", f);
    else if (e.form == FORM_BINARY && p.precise) {
        fputs(" 0#", f);
        writebits(f, static_cast<uint64_t>(e.value.integer), 32);
    } else
        fprintf(f, " %ld", static_cast<long>(e.value.integer));
}

static void printreal(printing& p, const element& e) {
    FILE* f = p.stream;
    if (e.attributes & NAMED) {
        writename(f, e.name);
        return;
    }
    fputc(' ', f);
    writereal(f, p.precise, e.value.real);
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

// bare: the body of an enclosed scalar in precise mode, which has neither
// shape nor tail, as at depth 0 in display mode.
// A vector's length is its element count; higher ranks write their axes.
static void printshape(FILE* stream, const space& s) {
    if ((s.flags & ISSCALAR) || s.rank < 2) return;
    fputs(" [", stream);
    for (int k = 0; k < s.rank; k++)
        fprintf(stream, " %ld", static_cast<long>(s.shape_pointer[k].value.integer));
    fputs(" ]", stream);
}

static void printtail(FILE* stream, int depth, int precise, const space& s, bool bare) {
    if ((precise || depth != 0) && !bare) {
        printshape(stream, s);
        if (s.flags & CONDITIONAL) fputs(s.flags & YES ? " IF_YES" : " IF_NO", stream);
    }
    fflush(stream);
}

static void printcharacters(printing& p, int depth, const space& s, const element* data,
                            const std::vector<int64_t>& products) {
    FILE* f = p.stream;
    if (p.precise)
        fputs(" '", f);
    else if (depth != 0)
        fputc(' ', f);
    for (uint32_t i = 0; i < s.elements; i++) {
        if (!p.precise) linebreaks(f, products, i);
        const element& e = data[i];
        if (e.kind == ASCII) {
            if (p.precise && e.form == FORM_BINARY)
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

static void printgeneral(printing& p, int depth, const space& s, const element* data,
                         const std::vector<int64_t>& products, bool bare) {
    FILE* f = p.stream;
    bool enclosed = (s.flags & ISSCALAR) && (s.flags & STRUCTURED);
    bool parens = !enclosed && !bare && (p.precise || depth != 0) && s.depth != 0;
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
    printtail(f, depth, p.precise, s, bare);
}

// A scalar prints as a one-element array, from the given element.
static void printelements(FILE* stream, int depth, int precise, const space& s,
                          const element* data, bool bare) {
    printing p{stream, precise, false};
    std::vector<int64_t> products;
    if (!precise) products = shapeproducts(s);
    if ((s.flags & HASASCII) && !(s.flags & MIXED)) {
        printcharacters(p, depth, s, data, products);
        printtail(stream, depth, precise, s, bare);
    } else
        printgeneral(p, depth, s, data, products, bare);
}

static void printscalar(FILE* stream, int depth, int precise, const space& s, bool bare) {
    const element& e = s.data_pointer[0];
    if (e.attributes & SILENT) return;
    if (e.kind == FILEKIND && precise) {
        printfilename(stream, e);
        return;
    }
    if ((e.attributes & NAMED) && e.kind != QUATERNION) {
        writename(stream, e.name);
        return;
    }
    element simple = simplest(e, true);
    printelements(stream, depth, precise, s, &simple, bare);
}

static void printvalue(FILE* stream, int depth, int precise, const space& s, bool bare) {
    if (s.flags & ISEMPTY) {
        printempty(stream, depth, precise);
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
        printscalar(stream, depth, precise, s, bare);
    else
        printelements(stream, depth, precise, s, s.data_pointer, bare);
}

static bool isfilevalue(const space& s) {
    return s.rank == 0 && (s.flags & HASFILE) && s.data_pointer &&
           s.data_pointer[0].kind == FILEKIND;
}

// A file value standing alone in program text is the OPEN that makes it
// again: its name, the value it keeps, and OPEN of its kind.
static void printopen(FILE* stream, const space& s) {
    const element& file = s.data_pointer[0];
    printfilename(stream, file);
    disass(stream, "", 0, PRECISE, *file.value.file.saved);
    fputs(file.attributes & RMARK ? " LSB OPEN" : " OPEN", stream);
    fflush(stream);
}

void disass(FILE* stream, const char* prefix, int depth, int precise, space s) {
    fputs(prefix, stream);
    if (precise && depth == 0 && isfilevalue(s))
        printopen(stream, s);
    else
        printvalue(stream, depth, precise, s, false);
}

void dump(FILE* stream, const char* prefix, space s) {
    PrintOut = 1;
    disass(stream, prefix, 0, DISPLAY, s);
    PrintOut = 0;
}

void dumpstack(FILE* stream, space* first, space* last) {
    for (space* entry = first; entry <= last; entry++) {
        PrintOut = 1;
        disass(stream, "", 0, PRECISE, *entry);
        PrintOut = 0;
        fputc('\n', stream);
    }
    fputs(".\n", stream);
}
