// ENASCII and DEASCII between numbers and characters, ENCAPSULATE and
// DECAPSULATE between short numeric vectors and hypercomplex scalars, and
// GROUP. Each works on the top value in its slot, at every level of nesting.
//
// A value is changed in place only where it owns its blocks alone: a shared
// data block is copied first, a shared holder replaced by one of its own, so
// that a variable's value never changes through the stack.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "nesting.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/refderef.h"
#include "tavrin/structural.h"
#include "tavrin/symtab.h"

namespace {

struct walk {
    space** top;
    space* cell;
};

// Values nested deeper than the walks go are refused before any change.
void guard(const walk& w) {
    if (nestedbeyond(**w.top, NESTLIMIT)) refuse(TOODEEP, w.top, w.cell);
}

// The value's data block becomes its own: a shared one is replaced by a
// copy whose elements take their own references.
void ownblock(space& v) {
    if (!v.data_pointer || blockcount(v.data_pointer) == 1) return;
    uint32_t n = elementcount(v);
    element* copy = newelementsraw(n);
    std::memcpy(static_cast<void*>(copy), v.data_pointer, n * sizeof(element));
    try {
        referencedataelems(copy, n);
    } catch (...) {
        freeblock(copy);
        throw;
    }
    drop(v.data_pointer);  // another owner keeps it
    v.data_pointer = copy;
}

// The value a subarray element holds, made the element's own to change: a
// shared holder gives way to a new one holding its own references.
space& ownnested(element& e) {
    space*& holder = e.value.subarray;
    if (blockcount(holder) != 1) {
        space* fresh = newholder();
        *fresh = *holder;
        referencepoint(fresh);
        drop(holder);  // another owner keeps it
        holder = fresh;
    }
    return *holder;
}

// An element of a private block loses NAMED and SILENT, and with NAMED the
// name it owned (the name place of quaternions, octonions and files holds
// something else).
void unname(element& e) {
    bool named = e.kind != QUATERNION && e.kind != OCTONION && e.kind != FILEKIND;
    if (named && (e.attributes & NAMED) && e.name) {
        drop(e.name);
        e.name = nullptr;
    }
    e.attributes &= static_cast<uint16_t>(~(NAMED | SILENT));
}

void deepen(space& v, const space& inner) {
    int deeper = levels(inner) + 1;
    if (deeper > v.depth) v.depth = static_cast<int16_t>(deeper);
}

bool unchangeable(const space& v) { return v.rank < 0 || (v.flags & ISEMPTY) || !v.data_pointer; }

// ---------------------------------------------------- ENASCII, DEASCII
struct tally {
    bool converted = false, integers = false, reals = false, nested = false;
};

void tocharacter(element& e, unsigned char code) {
    e.kind = ASCII;
    e.form = 0;
    e.attributes = 0;
    e.value.integer = 0;
    e.value.ascii = code;
}

template <class Convert>
void codes(space& v, Convert convert) {
    if (unchangeable(v)) return;
    ownblock(v);
    uint32_t n = elementcount(v);
    tally t;
    for (uint32_t i = 0; i < n; i++) {
        element& e = v.data_pointer[i];
        unname(e);
        if (e.kind == SUBARRAY) {
            space& inner = ownnested(e);
            codes(inner, convert);
            deepen(v, inner);
            t.nested = true;
            continue;
        }
        t.converted = convert(e) || t.converted;
        t.integers = t.integers || e.kind == INTEGER;
        t.reals = t.reals || e.kind == REAL;
    }
    if (t.nested && (v.flags & SCALARLIKE)) v.flags |= STRUCTURED;
    convert.finish(v, t);
    v.flags = complexedrule(v.flags, elementcount(v), NESTEDKINDS);
    operations += n;
}

struct enasciirule {
    double ct;
    bool operator()(element& e) const {
        if (e.kind == INTEGER && e.value.integer >= 0 && e.value.integer <= 255) {
            tocharacter(e, static_cast<unsigned char>(e.value.integer));
            return true;
        }
        double x = e.value.real;
        if (e.kind == REAL && x >= 0 && x <= 255 && x - std::floor(x) < ct) {
            tocharacter(e, static_cast<unsigned char>(std::floor(x)));
            return true;
        }
        return false;
    }
    static void finish(space& v, const tally& t) {
        if (t.converted) v.flags |= HASASCII;
        if (!t.integers) v.flags &= ~HASINTEGER;
        if (!t.reals) v.flags &= ~HASREAL;
    }
};

struct deasciirule {
    bool operator()(element& e) const {
        if (e.kind != ASCII) return false;
        int64_t code = e.value.ascii;
        e.kind = INTEGER;
        e.form = FORM_NUMBER;
        e.value.integer = code;
        return true;
    }
    static void finish(space& v, const tally& t) {
        if (t.converted) v.flags = (v.flags & ~HASASCII) | HASINTEGER;
    }
};

// ---------------------------------------------------------- ENCAPSULATE
constexpr uint32_t UNPACKABLE = HASASCII | HASUNICODE | HASCOMPLEX | HASQUATERNION | HASOCTONION |
                                HASFILE;

void warn(int code, const walk& w) { exception(code, w.top, w.cell); }

space packed(const double* c, uint32_t n) {
    space s{};
    s.flags = ISSCALAR;
    s.elements = 1;
    s.data_pointer = newelements(1);
    element& e = s.data_pointer[0];
    e.form = FORM_NUMBER;
    if (n == 2) {
        e.kind = COMPLEX;
        std::copy(c, c + 2, e.value.complex_);
    } else if (n <= 4) {
        e.kind = QUATERNION;
        std::copy(c, c + 4, e.quaternion);
    } else {
        e.kind = OCTONION;
        try {
            e.value.octonion = newoctonion();
        } catch (...) {
            drop(s.data_pointer);
            throw;
        }
        std::copy(c, c + 8, e.value.octonion);
    }
    s.flags |= kindbit(e.kind);
    return s;
}

// A real without a fraction, within the integers' range.
bool integralreal(const element& e) {
    double x = e.value.real;
    return e.kind == REAL && x == std::floor(x) && std::fabs(x) <= static_cast<double>(INTEGER_LIMIT);
}

// A simple vector of two to eight numbers becomes one hypercomplex scalar,
// a single integral real a scalar integer; other vectors stay.
void packvector(space& v) {
    uint32_t n = v.elements;
    if ((v.flags & UNPACKABLE) || n > 8) return;
    for (uint32_t i = 0; i < n; i++)
        if (v.data_pointer[i].kind != INTEGER && v.data_pointer[i].kind != REAL) return;
    operations += 1;
    if (n == 1) {
        if (!integralreal(v.data_pointer[0])) return;
        auto value = static_cast<int64_t>(v.data_pointer[0].value.real);
        space s = makeinteger(value);
        dereferencepoint(&v);
        v = s;
        return;
    }
    double c[8] = {};
    for (uint32_t i = 0; i < n; i++) {
        const element& e = v.data_pointer[i];
        c[i] = e.kind == REAL ? e.value.real : static_cast<double>(e.value.integer);
    }
    space s = packed(c, n);
    dereferencepoint(&v);
    v = s;
}

// A nested scalar gives its one element up to the position that held it.
void inlinescalar(element& e, uint32_t& merged) {
    space* holder = e.value.subarray;
    merged |= holder->flags & ~(ISSCALAR | COMPLEXED);
    giveupelement(*holder, e);
    freeblock(holder);  // the element's own
}

void encapsulate1(space& v, const walk& w) {
    if (v.rank >= 0 && (v.flags & ISEMPTY)) return;
    if ((v.flags & STRUCTURED) && (v.flags & COMPLEXED)) return warn(1003, w);
    if (!(v.flags & STRUCTURED)) {
        if (v.rank != 1 || !v.data_pointer) return warn(1004, w);
        return packvector(v);
    }
    ownblock(v);
    uint32_t n = elementcount(v);
    uint32_t merged = 0;
    bool nested = false;
    int16_t deepest = 0;
    for (uint32_t i = 0; i < n; i++) {
        element& e = v.data_pointer[i];
        if (e.kind != SUBARRAY) continue;  // a plain element stays
        space& inner = ownnested(e);
        encapsulate1(inner, w);
        if (inner.rank == 0 && inner.data_pointer) inlinescalar(e, merged);
        else {
            unname(e);
            e.form = FORM_NUMBER;
            e.attributes = 0;
        }
        if (e.kind != SUBARRAY) continue;
        nested = true;
        deepest = std::max<int16_t>(deepest, levels(*e.value.subarray));
    }
    v.flags |= merged;
    if (nested) v.flags |= STRUCTURED;
    else v.flags &= ~(STRUCTURED | ISSTRUCTURE);
    v.depth = v.rank == 0 && !nested ? 0 : static_cast<int16_t>(deepest + 1);
    v.flags = complexedrule(v.flags, elementcount(v), NESTEDKINDS);
    operations += n;
}

// ---------------------------------------------------------- DECAPSULATE
// The components in use: the real part always, then up to the last one
// that is not exactly 0 (a NaN is not 0).
uint32_t inuse(const double* c, uint32_t n) {
    while (n > 1 && c[n - 1] == 0) n--;
    return n;
}

space componentvector(const element& e) {
    double c[8] = {};
    uint32_t n = 1;
    switch (e.kind) {
    case INTEGER: break;
    case REAL: c[0] = e.value.real; break;
    case COMPLEX: std::copy_n(e.value.complex_, 2, c);
        n = inuse(c, 2);
        break;
    case QUATERNION: std::copy_n(e.quaternion, 4, c);
        n = inuse(c, 4);
        break;
    case OCTONION: std::copy_n(e.value.octonion, 8, c);
        n = inuse(c, 8);
        break;
    default: {  // a character or a file stays whole
        space s = newvector(1);
        s.data_pointer[0] = e;
        referencedataelems(s.data_pointer, 1);
        s.flags |= e.kind == FILEKIND ? HASFILE : e.kind >= ASCII && e.kind <= OCTONION ? kindbit(e.kind) : 0u;
        return s;
    }
    }
    space s = newvector(n);
    for (uint32_t k = 0; k < n; k++) {
        element& part = s.data_pointer[k];
        part.form = FORM_NUMBER;
        if (e.kind == INTEGER) {
            part.kind = INTEGER;
            part.value.integer = e.value.integer;
        } else {
            part.kind = REAL;
            part.value.real = c[k];
        }
    }
    s.flags |= e.kind == INTEGER ? HASINTEGER : HASREAL;
    return s;
}

void decapsulate1(space& v) {
    if (unchangeable(v)) return;
    if (v.rank == 0 && v.data_pointer[0].kind != SUBARRAY) {
        space s = componentvector(v.data_pointer[0]);
        operations += s.elements;
        dereferencepoint(&v);
        v = s;
        return;
    }
    ownblock(v);
    uint32_t n = elementcount(v);
    v.flags &= ~(KINDBITS | HASFILE | STRUCTURED);
    for (uint32_t i = 0; i < n; i++) {
        element& e = v.data_pointer[i];
        if (e.kind == SUBARRAY) {
            space& inner = ownnested(e);
            decapsulate1(inner);
            deepen(v, inner);
            continue;
        }
        space s = componentvector(e);
        space* holder = holderfor(s);
        dereferencedataelems(&e, 1);
        e = element{};
        e.kind = SUBARRAY;
        e.value.subarray = holder;
        deepen(v, s);
    }
    v.flags |= STRUCTURED;
    operations += n;
}

}  // namespace

void enascii(space** top, space* cell, space* quads) {
    guard({top, cell});
    codes(**top, enasciirule{comparisontolerance(quads)});
}

void deascii(space** top, space* cell, space*) {
    guard({top, cell});
    codes(**top, deasciirule{});
}

void encapsulate(space** top, space* cell, space*) {
    walk w{top, cell};
    guard(w);
    encapsulate1(**top, w);
}

// Its numbers become vectors one level deeper.
void decapsulate(space** top, space* cell, space*) {
    guard({top, cell});
    if (fullydeep(**top)) refuse(TOODEEP, top, cell);
    decapsulate1(**top);
}

void group(space** top, space* cell) {
    refuse(994, top, cell);
}
