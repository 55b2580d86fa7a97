// Strings and vector literals: the value under construction, its nested
// levels, its elements and the index list after it.
#include <cmath>
#include <cstring>
#include <vector>

#include "tavrin/exception.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/structural.h"
#include "translate/literals.h"
#include "translate/translator.h"

static constexpr int MAXNESTING = 255;

static space literal;                    // the outermost value under construction
static space* opened[MAXNESTING + 1];    // the enclosing value of each open level
static int subvector;                    // open levels
static space* building;                  // the value that receives the elements
static bool enclosedscalar;              // literal is the scalar of "`("
static bool underconstruction;           // a literal is open
static int ignored;                      // levels opened beyond the limit
static space* indexed;                   // the value an index list applies to
static std::vector<double> axes;         // the index list read so far

bool literalopen() { return underconstruction; }

// An empty character or element vector.
static space newlevel() {
    space v{};
    v.rank = 1;
    v.flags = ISVECTOR;
    v.shape_pointer = newelements(1);
    v.shape_pointer[0].kind = INTEGER;
    v.shape_pointer[0].form = FORM_NUMBER;
    v.depth = 1;
    v.bounds = {0, -1};
    return v;
}

static space* newinnerlevel() {
    space* holder = newholder();
    *holder = newlevel();
    return holder;
}

// Appends an element; a second element kind makes the value COMPLEXED.
static void addelement(space* v, element e) {
    if (e.kind == SUBARRAY) {
        v->flags |= STRUCTURED;
    } else {
        uint32_t bit = kindbit(e.kind);
        if (v->flags & (KINDBITS | HASFILE) & ~bit) v->flags |= COMPLEXED;
        v->flags |= bit;
    }
    uint32_t n = v->elements;
    if (!v->data_pointer)
        v->data_pointer = newelements(4);
    else if ((n + 1) * sizeof(element) > header_of(v->data_pointer)->length)
        v->data_pointer = static_cast<element*>(Reallocate(v->data_pointer, 2 * n * sizeof(element)));
    v->data_pointer[n] = e;
    v->elements = n + 1;
    v->bounds.high++;
    v->shape_pointer[0].value.integer = n + 1;
}

static element subarray(space* holder) {
    element e{};
    e.kind = SUBARRAY;
    e.value.subarray = holder;
    return e;
}

static void beginliteral() {
    literal = newlevel();
    building = &literal;
    subvector = 0;
    ignored = 0;
    enclosedscalar = false;
    underconstruction = true;
}

static void emitliteral() {
    underconstruction = false;
    emit(literal);
    enter(IN_INITIAL);
}

// A finished level goes to the enclosing value, or out as the literal.
static void completed() {
    if (subvector == 0) {
        emitliteral();
        return;
    }
    space* inner = building;
    building = opened[--subvector];
    if (enclosedscalar && subvector == 0) {
        literal.data_pointer = newelements(1);
        literal.data_pointer[0] = subarray(inner);
        literal.elements = 1;
        literal.depth = 0;
        emitliteral();
        return;
    }
    addelement(building, subarray(inner));
    enter(IN_VECTOR);
}

static void nestlevel(uint32_t flags) {
    building->flags |= flags;
    opened[subvector++] = building;
    building = newinnerlevel();
}

// ---------------------------------------------------------------- strings

void startstring() {
    if (underconstruction)
        nestlevel(STRUCTURED);
    else
        beginliteral();
    enter(IN_STRING);
}

void stringcharacter(unsigned char c) {
    element e{};
    e.kind = ASCII;
    e.value.ascii = c;
    addelement(building, e);
}

void stringbitcharacter(const char* text) {
    bool toolong;
    addelement(building, bitcharacterelement(text, &toolong));
    if (toolong) exception(810, nullptr, building);
}

static void finishstring(space* v) {
    v->flags |= HASASCII;
    if (v->elements == 0) {
        v->flags |= ISEMPTY;
        v->bounds.high = 0;
    } else if (v->elements == 1) {
        drop(v->shape_pointer);
        v->shape_pointer = nullptr;
        v->rank = 0;
        v->flags = (v->flags & ~ISVECTOR) | ISSCALAR;
        v->depth = 0;
        v->bounds.high = 0;
    }
}

void endstring() {
    finishstring(building);
    completed();
}

// ---------------------------------------------------------------- vectors

void startvector(bool enclosed) {
    beginliteral();
    if (enclosed) {
        drop(literal.shape_pointer);
        literal = space{};
        literal.flags = ISSCALAR | STRUCTURED | ISSTRUCTURE;
        enclosedscalar = true;
        opened[subvector++] = &literal;
        building = newinnerlevel();
    }
    enter(IN_VECTOR);
}

void nestvector() {
    if (subvector >= MAXNESTING) {
        exception(994, nullptr, building);
        ignored++;
        return;
    }
    nestlevel(STRUCTURED | ISSTRUCTURE);
}

static void finishvector(space* v) {
    if (v->elements == 0)
        v->flags |= ISEMPTY | HASINTEGER;
    else if (v->elements == 1)
        v->flags |= ISONEELEMENT;
    v->depth = arraydepth(v->data_pointer, v->elements);
}

void endvector() {
    if (ignored) {
        ignored--;
        return;
    }
    finishvector(building);
    completed();
}

void vectorelement(element e) { addelement(building, e); }

void vectorinteger(const char* text) { addelement(building, numberelement(numbervalue(text))); }

void vectorreal(const char* text) { addelement(building, realelement(text)); }

void vectorcartesian(const char* text, uint32_t kind) {
    addelement(building, cartesianelement(text, kind));
}

void vectorpolar(const char* text, uint32_t kind) { addelement(building, polarelement(text, kind)); }

// "0#" bits inside a vector are always an integer element.
void vectorbits(const char* text) {
    const char* digits = text + 2;
    uint64_t value;
    bool toolong = bitdigits(digits, std::strlen(digits), 32, &value);
    element e{};
    e.kind = INTEGER;
    e.form = FORM_BINARY;
    e.value.integer = static_cast<int64_t>(value);
    addelement(building, e);
    if (toolong) exception(809, nullptr, building);
}

// ------------------------------------------------------------ index lists

static void beginindex() {
    indexed = building;
    axes.clear();
    enter(subvector > 0 ? IN_INNERINDEX : IN_INDEX);
}

void stringindexlist() {
    finishstring(building);
    beginindex();
}

void vectorindexlist() {
    if (ignored) {
        ignored--;
        indexed = nullptr;
        enter(IN_INNERINDEX);
        return;
    }
    finishvector(building);
    beginindex();
}

void indexaxis(const char* text) {
    double axis = numbervalue(text);
    if (std::fabs(axis) > static_cast<double>(INTEGER_LIMIT)) {
        if (indexed) exception(1100, nullptr, indexed);
        return;
    }
    axes.push_back(axis);
}

// The literal takes the axes read as its shape. An axis that is no whole
// number (a negative exponent) stays a real, for reshape to refuse as
// RESHAPE refuses it; a refused list leaves the literal as it was closed.
void endindexlist() {
    if (!indexed) {
        enter(IN_VECTOR);
        return;
    }
    space shape = newvector(static_cast<uint32_t>(axes.size()));
    for (size_t a = 0; a < axes.size(); a++) {
        element& e = shape.data_pointer[a];
        e.form = FORM_NUMBER;
        if (axes[a] == std::trunc(axes[a])) {
            e.kind = INTEGER;
            e.value.integer = static_cast<int64_t>(axes[a]);
        } else {
            e.kind = REAL;
            e.value.real = axes[a];
        }
    }
    finishvalue(shape);
    axes.clear();
    reshapeby(indexed, shape, indexed);
    completed();
}

// ")[]": the vector is finished as by ")", then the NOOP of the text.
void emptyindexlist(const char* text) {
    endvector();
    oper(text, NOOP);
}

// A literal still open when the translation ends is released unfinished.
void dropliteral() {
    if (!underconstruction) return;
    if (subvector > 0) {
        dereferencepoint(building);
        dropblock(building);
        for (int k = subvector - 1; k >= 1; k--) {
            dereferencepoint(opened[k]);
            dropblock(opened[k]);
        }
    }
    dereferencepoint(&literal);
    axes.clear();
    underconstruction = false;
}
