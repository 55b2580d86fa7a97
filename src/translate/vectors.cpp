// Strings and vector literals: the value under construction, its nested
// levels, its elements and the index list after it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tavrin/exception.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/reshape.h"
#include "literals.h"
#include "translator.h"

// The levels are kept here, not on the C++ stack, so that a literal may
// nest as deep as the printer writes.
static space literal;                    // the outermost value under construction
static std::vector<space*> opened;       // the enclosing value of each open level
static std::vector<levelkind> kinds;     // what each level makes, the outermost first
static space* building;                  // the value that receives the elements
static bool underconstruction;           // a literal is open
static bool refusedliteral;              // it is refused: read to its end, its elements dropped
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

// The data block of n elements grown to at least `bytes`. A large one may
// take a cached mapping that the rest of the source could fill, a number
// being a digit and a blank at least, instead of fresh pages.
static void* grown(element* data, uint32_t n, size_t bytes) {
    if (sizeof(block_header) + bytes < LARGEBLOCK) return Reallocateraw(data, bytes);
    return Reallocaterawupto(data, bytes, (n + sourcebytesleft() / 2) * sizeof(element));
}

static void refuseonce(int code);

// A level's elements go; it holds none.
static void emptied(space* v) {
    if (v->data_pointer) {
        dereferencedataelems(v->data_pointer, v->elements);
        dropblock(v->data_pointer);
    }
    v->data_pointer = nullptr;
    v->elements = 0;
    v->bounds.high = -1;
    v->shape_pointer[0].value.integer = 0;
}

// The data block of the level, with room for `needed` bytes; none when
// storage ran out, which has been reported: the level's elements go, so that
// the rest of the literal is read with the storage they held, and the
// literal is refused.
static bool room(space* v, uint32_t count, size_t needed) {
    uint32_t n = v->elements;
    try {
        if (!v->data_pointer)
            v->data_pointer = newelements(std::max(count, 4u));
        else if (needed > header_of(v->data_pointer)->length)
            v->data_pointer =
                static_cast<element*>(grown(v->data_pointer, n, std::max(needed, 2 * n * sizeof(element))));
        return true;
    } catch (const unwinding& u) {
        if (u.status != -1) throw;  // an interrupt
        A_Problem = 0;  // nothing on the stack is bad
        emptied(v);
        refuseonce(0);
        return false;
    }
}

// Appends elements, whose kinds the value's flags then hold (COMPLEXED
// waits for the level's end). A refused literal keeps none.
static void addelements(space* v, const element* e, uint32_t count) {
    if (refusedliteral) {
        dereferencedataelems(const_cast<element*>(e), count);
        return;
    }
    uint32_t flags = v->flags;
    for (uint32_t i = 0; i < count; i++) flags |= elementflag(e[i].kind);
    uint32_t n = v->elements;
    if (!room(v, count, (size_t{n} + count) * sizeof(element))) {
        dereferencedataelems(const_cast<element*>(e), count);
        return;
    }
    v->flags = flags;
    std::memcpy(static_cast<void*>(v->data_pointer + n), e, count * sizeof(element));
    v->elements = n + count;
    v->bounds.high += count;
    v->shape_pointer[0].value.integer = n + count;
}

static void addelement(space* v, element e) { addelements(v, &e, 1); }

static element subarray(space* holder) {
    element e{};
    e.kind = SUBARRAY;
    e.value.subarray = holder;
    return e;
}

static void beginliteral(levelkind kind) {
    literal = newlevel();
    building = &literal;
    opened.clear();
    kinds.assign(1, kind);
    underconstruction = true;
    refusedliteral = false;
}

static void emitliteral() {
    underconstruction = false;
    if (refusedliteral)
        emitrefused(literal);
    else
        emit(literal);
    enter(IN_INITIAL);
}

// ---------------------------------------------------- enclosed values

// The scalar of one element: an enclosed scalar when it is a subarray.
static space scalarof(element e) {
    space s{};
    s.elements = 1;
    s.data_pointer = newelements(1);
    s.data_pointer[0] = e;
    s.flags = ISSCALAR | (e.kind == SUBARRAY ? STRUCTURED | ISSTRUCTURE : kindbit(e.kind));
    s.depth = e.kind == SUBARRAY ? arraydepth(s.data_pointer, 1) : 0;
    return s;
}

// "`(": the scalar holding the vector written, of depth 0.
static space enclosedliteral(const space& body) {
    space* holder = newholder();
    *holder = body;
    space s = scalarof(subarray(holder));
    s.depth = 0;
    return s;
}

// "`{": the atom of the value written, a scalar for a plain element.
static space atomof(element e) {
    if (e.kind != SUBARRAY) {
        space* holder = newholder();
        *holder = scalarcell(e);
        e = subarray(holder);
    }
    // a vector of one subarray that is a scalar by its flags
    space s = newlevel();
    addelement(&s, e);
    s.flags = ISSCALAR | STRUCTURED | ISSTRUCTURE;
    s.depth = arraydepth(s.data_pointer, 1);
    return s;
}

// What "`<" and "`{" enclose: the one element written, or the elements
// written as a vector. The level's blocks go with it.
static element heldelement(space& level) {
    if (level.elements != 1) {
        space* holder = newholder();
        *holder = level;
        return subarray(holder);
    }
    element e = level.data_pointer[0];
    drop(level.shape_pointer);
    drop(level.data_pointer);
    return e;
}

// A closed level becomes the value its brackets make.
static void makevalue(space& level, levelkind kind) {
    if (kind == LITERALSCALAR)
        level = enclosedliteral(level);
    else if (kind == SCALAROF)
        level = scalarof(heldelement(level));
    else if (kind == ATOMOF)
        level = atomof(heldelement(level));
}

// ------------------------------------------------------------------ levels

// A literal that nests deeper than values may, counted as every word counts
// a level, or that storage runs out for, is read to its end, so that the
// text after it is read as it was written, and refused once.
static void refuseonce(int code) {
    if (refusedliteral) return;
    refusedliteral = true;
    refuseliteral(code);
}

// A finished level goes to the enclosing value, or out as the literal.
static void completed() {
    makevalue(*building, kinds.back());
    if (levels(*building) > MAXDEPTH) refuseonce(TOODEEP);
    if (opened.empty()) {
        emitliteral();
        return;
    }
    space* inner = building;
    building = opened.back();
    opened.pop_back();
    kinds.pop_back();
    addelement(building, subarray(inner));
    enter(IN_VECTOR);
}

// Every open level is held by the one around it: past MAXDEPTH of them no
// value fits, and the literal is refused before it goes deeper.
static void nestlevel(uint32_t flags, levelkind kind) {
    building->flags |= flags;
    opened.push_back(building);
    kinds.push_back(kind);
    building = newinnerlevel();
    if (opened.size() > static_cast<size_t>(MAXDEPTH)) refuseonce(TOODEEP);
}

// Whether the closing text (")", ">`" or "}`") closes the open level; text
// that closes another kind of level is echoed and skipped.
static bool closeslevel(const char* text) {
    levelkind kind = kinds.back();
    bool closes = text[0] == ')'   ? kind == VECTORLEVEL || kind == LITERALSCALAR
                  : text[0] == '>' ? kind == SCALAROF
                                   : kind == ATOMOF;
    if (!closes) echo(text, std::strlen(text));
    return closes;
}

// ---------------------------------------------------------------- strings

void startstring() {
    if (underconstruction)
        nestlevel(STRUCTURED, STRINGLEVEL);
    else
        beginliteral(STRINGLEVEL);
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

void startvector(levelkind kind) {
    beginliteral(kind);
    enter(IN_VECTOR);
}

void nestvector(levelkind kind) {
    nestlevel(STRUCTURED | ISSTRUCTURE, kind);
}

static void finishvector(space* v) {
    // a cached mapping taken for far more than the literal came to
    size_t used = size_t{v->elements} * sizeof(element);
    size_t room = used > 0 ? header_of(v->data_pointer)->length : 0;
    if (room >= LARGEBLOCK && room > 2 * used)
        v->data_pointer = static_cast<element*>(Reallocateraw(v->data_pointer, used));
    v->flags = complexedrule(v->flags, v->elements);
    if (v->elements == 0)
        v->flags |= ISEMPTY | HASINTEGER;
    else if (v->elements == 1)
        v->flags |= ISONEELEMENT;
    // a level without subarrays (STRUCTURED comes with the first) is simple
    v->depth = v->flags & STRUCTURED ? arraydepth(v->data_pointer, v->elements) : int16_t{1};
}

// Closes the open level; false when the text closes another kind of level.
static bool closelevel(const char* text) {
    if (!closeslevel(text)) return false;
    finishvector(building);
    completed();
    return true;
}

void endvector(const char* text) { closelevel(text); }

void vectorelement(element e) { addelement(building, e); }

void vectorelements(const element* e, uint32_t count) { addelements(building, e, count); }

void vectorinteger(const char* text, size_t length) {
    addelement(building, numberelement(numbervalue(text, length)));
}

void vectorreal(const char* text, size_t length) { addelement(building, realelement(text, length)); }

void vectorcartesian(const char* text, uint32_t kind) {
    addelement(building, cartesianelement(text, kind));
}

void vectorpolar(const char* text, uint32_t kind) { addelement(building, polarelement(text, kind)); }

void vectorbits(const char* text) {
    bool toolong;
    addelement(building, bitelement(text, &toolong));
    if (toolong) exception(809, nullptr, building);
}

// ------------------------------------------------------------ index lists

static void beginindex() {
    indexed = building;
    axes.clear();
    enter(opened.empty() ? IN_INDEX : IN_INNERINDEX);
}

void stringindexlist() {
    finishstring(building);
    beginindex();
}

void vectorindexlist(const char* text) {
    if (!closeslevel(text)) return;
    finishvector(building);
    beginindex();
}

void indexaxis(const char* text) {
    double axis = numbervalue(text);
    if (std::fabs(axis) > static_cast<double>(INTEGER_LIMIT)) {
        exception(1100, nullptr, indexed);
        return;
    }
    axes.push_back(axis);
}

// The literal takes the axes read as its shape. An axis that is no whole
// number (a negative exponent) stays a real, for reshape to refuse as
// RESHAPE refuses it; a refused list leaves the literal as it was closed.
void endindexlist() {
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
    // A text that its axes empty stays a text, as the printer writes an
    // empty text of any shape: '' and the axes.
    bool text = (indexed->flags & (HASASCII | COMPLEXED)) == HASASCII;
    if (refusedliteral)
        dereferencepoint(&shape);  // the literal goes whole
    else
        reshapeby(indexed, shape, indexed);
    if (text && (indexed->flags & ISEMPTY)) indexed->flags |= HASASCII;
    completed();
}

// ")[]": the vector is finished as by ")", then the NOOP of the text.
void emptyindexlist(const char* text) {
    if (closelevel(text)) oper(text, NOOP);
}

// A literal still open when the translation ends is released unfinished.
void dropliteral() {
    if (!underconstruction) return;
    if (!opened.empty()) {
        dereferencepoint(building);
        dropblock(building);
        for (size_t k = opened.size() - 1; k >= 1; k--) {
            dereferencepoint(opened[k]);
            dropblock(opened[k]);
        }
    }
    dereferencepoint(&literal);
    axes.clear();
    underconstruction = false;
}
