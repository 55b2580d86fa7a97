// MASK: a stencil. For every position of the data, the neighbourhood that
// the mask covers when centred there is multiplied element by element by
// the mask, and a monadic user function runs on that product, the window;
// what the run leaves becomes the result's element at the position. Beyond
// the data's edge the window holds 0; WRAP takes the element from the
// opposite edge instead, REFLECT mirrors the index at the edge.
//
// Windows are built in descriptors of their own and the mask lives in its
// copy while the runs use its slot, so an error that ends the sentence
// leaves data and mask on the stack as they were.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runs.h"
#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/machinelink.h"
#include "tavrin/refderef.h"
#include "tavrin/scalar.h"
#include "tavrin/structural.h"

namespace {

// ------------------------------------------------------------ geometry
struct stencil {
    int32_t rank;
    uint16_t modifier;           // 0, WRAP or REFLECT
    std::vector<int64_t> d, n;   // data and mask axis lengths
    std::vector<int64_t> stride; // of the data, axis 0 fastest
    uint32_t positions, m;
};

stencil geometry(const space& data, const space& mask, uint16_t modifier) {
    stencil g{data.rank, modifier, {}, {}, {}, elementcount(data), elementcount(mask)};
    int64_t stride = 1;
    for (int32_t j = 0; j < g.rank; j++) {
        g.d.push_back(data.shape_pointer[j].value.integer);
        g.n.push_back(mask.shape_pointer[j].value.integer);
        g.stride.push_back(stride);
        stride *= g.d[j];
    }
    return g;
}

// The next index in storage order.
void advance(std::vector<int64_t>& index, const std::vector<int64_t>& lengths) {
    for (size_t j = 0; j < index.size(); j++) {
        if (++index[j] < lengths[j]) return;
        index[j] = 0;
    }
}

int64_t fit(int64_t s, int64_t d, uint16_t modifier) {
    if (modifier == WRAP) return s < 0 ? s + d : s >= d ? s - d : s;
    if (modifier == REFLECT) return s < 0 ? -s : s >= d ? 2 * d - s - 2 : s;
    return s;
}

// The data element under mask element k at position p, or -1 outside.
int64_t source(const stencil& g, const std::vector<int64_t>& p, const std::vector<int64_t>& k) {
    int64_t linear = 0;
    for (int32_t j = 0; j < g.rank; j++) {
        int64_t s = fit(p[j] + k[j] - (g.n[j] - 1) / 2, g.d[j], g.modifier);
        if (s < 0 || s >= g.d[j]) return -1;
        linear += s * g.stride[j];
    }
    return linear;
}

// Every pair of position and mask element: visit(mask element, source).
template <class Visit> void everypair(const stencil& g, Visit visit) {
    std::vector<int64_t> p(g.rank, 0);
    for (uint32_t i = 0; i < g.positions; i++, advance(p, g.d)) {
        std::vector<int64_t> k(g.rank, 0);
        for (uint32_t e = 0; e < g.m; e++, advance(k, g.n)) visit(e, source(g, p, k));
    }
}

// ------------------------------------------------------------- pairs
enum pairing { REFUSED, INPLACE, NESTED };

pairing pairof(uint32_t maskkind, uint32_t datakind) {
    bool number = datakind == INTEGER || datakind == REAL;
    bool hyper = datakind == COMPLEX || datakind == QUATERNION;
    switch (maskkind) {
    case SUBARRAY:
        return datakind == SUBARRAY || datakind == ASCII || number || hyper || datakind == OCTONION
                   ? NESTED
                   : REFUSED;
    case ASCII: return datakind == ASCII || number ? INPLACE : REFUSED;
    case INTEGER:
    case REAL:
        if (datakind == SUBARRAY) return NESTED;
        return datakind == ASCII || number || hyper || datakind == OCTONION || datakind == FILEKIND
                   ? INPLACE
                   : REFUSED;
    case COMPLEX:
    case QUATERNION:
        if (datakind == SUBARRAY || datakind == OCTONION) return NESTED;
        return number || hyper ? INPLACE : REFUSED;
    case OCTONION:
        if (datakind == SUBARRAY) return NESTED;
        return number ? INPLACE : REFUSED;
    default: return REFUSED;
    }
}

// The kinds a value's elements have, one bit each; the unknown ones share
// the last bit, which no pair accepts.
uint32_t kindset(const element* data, uint32_t count) {
    uint32_t set = 0;
    for (uint32_t i = 0; i < count; i++) set |= 1u << std::min<uint32_t>(data[i].kind, 31);
    return set;
}

bool refused(uint32_t maskkind, uint32_t datakind) { return pairof(maskkind, datakind) == REFUSED; }

// Refuses with 994, before anything changes, a pair of kinds that meets in
// some window and has no product. Only when the kinds present allow such a
// pair are the windows walked to see whether it meets.
void checkpairs(const stencil& g, const space& data, const space& mask, space* dataslot,
                space* cell) {
    if (g.positions == 0) return;
    bool refusedpair = !mask.data_pointer;
    uint32_t datakinds = kindset(data.data_pointer, g.positions);
    uint32_t maskkinds = refusedpair ? 0 : kindset(mask.data_pointer, g.m);
    bool possible = false;
    for (uint32_t a = 0; a < 32; a++)
        for (uint32_t b = 0; b < 32; b++)
            if ((maskkinds >> a & 1) && (datakinds >> b & 1) && refused(a, b)) possible = true;
    if (possible)
        everypair(g, [&](uint32_t e, int64_t s) {
            if (s >= 0 && !refusedpair)
                refusedpair = refused(mask.data_pointer[e].kind, data.data_pointer[s].kind);
        });
    if (!refusedpair) return;
    refuse(994, &dataslot, cell);
}

// ------------------------------------------------------- in-place products
element number(uint32_t kind) {
    element e{};
    e.kind = kind;
    e.form = FORM_NUMBER;
    return e;
}

element integer(int64_t v) {
    element e = number(INTEGER);
    e.value.integer = v;
    return e;
}

element real(double v) {
    element e = number(REAL);
    e.value.real = v;
    return e;
}

element character(unsigned char c, uint16_t form) {
    element e{};
    e.kind = ASCII;
    e.form = form;
    e.value.ascii = c;
    return e;
}

element blank() { return character(' ', 0); }

// A hypercomplex result shows as the factor of its kind does.
uint16_t formof(const element& x, const element& mk, uint32_t kind) {
    if (x.kind == kind) return x.form;
    if (mk.kind == kind) return mk.form;
    return FORM_CARTESIAN;
}

element hypercomplex(uint32_t kind, const double* parts, uint16_t form) {
    element e{};
    e.kind = kind;
    e.form = form;
    if (kind == COMPLEX) {
        e.value.complex_[0] = parts[0];
        e.value.complex_[1] = parts[1];
    } else if (kind == QUATERNION) {
        std::copy(parts, parts + 4, e.quaternion);
    } else {
        e.value.octonion = newoctonion();
        std::copy(parts, parts + 8, e.value.octonion);
    }
    return e;
}

int partsof(uint32_t kind) { return kind == COMPLEX ? 2 : kind == QUATERNION ? 4 : 8; }

const double* componentsof(const element& e) {
    switch (e.kind) {
    case COMPLEX: return e.value.complex_;
    case QUATERNION: return e.quaternion;
    default: return e.value.octonion;
    }
}

double numberof(const element& e) {
    return e.kind == INTEGER ? static_cast<double>(e.value.integer) : e.value.real;
}

bool above(double v) { return !std::isnan(v) && std::clamp(v, 0.0, 1.0) > 0.5; }

// x's components times the number f; a zero mask gives 0 unmultiplied.
element scaled(const element& x, const element& mk, double f, bool zerorule, double& flops) {
    double parts[8] = {};
    int n = partsof(x.kind);
    if (!(zerorule && f == 0)) {
        const double* c = componentsof(x);
        for (int i = 0; i < n; i++) parts[i] = c[i] * f;
        flops += n;
    }
    return hypercomplex(x.kind, parts, formof(x, mk, x.kind));
}

element bycharacter(const element& x, const element& mk) {
    unsigned char c = mk.value.ascii;
    switch (x.kind) {
    case ASCII: return c > 0x20 ? character(x.value.ascii, x.form) : blank();
    case INTEGER: return x.value.integer == 0 ? blank() : character(c, mk.form);
    default: return above(x.value.real) ? character(c, mk.form) : blank();
    }
}

element integerproduct(int64_t m, int64_t x) {
    if (m == 0) return integer(0);
    int64_t product;
    if (__builtin_mul_overflow(m, x, &product))
        return real(static_cast<double>(m) * static_cast<double>(x));
    return integer(product);
}

// A file goes into the window as a character does where the mask keeps
// it, with a reference of its own; elsewhere the window holds 0, as past
// the data's edge.
element keptfile(const element& x, bool keep) {
    if (!keep) return integer(0);
    element file = x;
    referencedataelems(&file, 1);
    return file;
}

element bynumber(const element& x, const element& mk, double& flops) {
    double m = numberof(mk);
    bool keep = mk.kind == INTEGER ? mk.value.integer != 0 : above(m);
    switch (x.kind) {
    case ASCII: return keep ? character(x.value.ascii, x.form) : blank();
    case FILEKIND: return keptfile(x, keep);
    case INTEGER:
        if (mk.kind == INTEGER) return integerproduct(mk.value.integer, x.value.integer);
        [[fallthrough]];
    case REAL: return real(m == 0 ? 0.0 : m * numberof(x));
    default: return scaled(x, mk, m, true, flops);
    }
}

element bycomplex(const element& x, const element& mk, double& flops) {
    double a = mk.value.complex_[0], b = mk.value.complex_[1];
    double parts[4] = {};
    uint32_t kind = x.kind == QUATERNION ? QUATERNION : COMPLEX;
    uint16_t form = formof(x, mk, kind);
    if (a == 0 && b == 0) return hypercomplex(kind, parts, form);
    if (x.kind == INTEGER || x.kind == REAL) {
        double v = numberof(x);
        parts[0] = v * a, parts[1] = v * b;
        flops += 2;
    } else if (x.kind == COMPLEX) {
        double c = x.value.complex_[0], e = x.value.complex_[1];
        if (b != 0 && e != 0) {
            parts[0] = c * a - e * b, parts[1] = b * c + a * e;
            for (int i = 0; i < 2; i++)
                if (std::isnan(parts[i])) parts[i] = INFINITY;
            flops += 6;
        } else if (e == 0 && b == 0) {
            parts[0] = a * c;
            flops += 1;
        } else if (e == 0) {
            parts[0] = a * c, parts[1] = b * c;
            flops += 2;
        } else {
            parts[0] = c * a, parts[1] = a * e;
            flops += 2;
        }
    } else {
        const double* q = x.quaternion;  // the quaternion times the complex number
        parts[0] = q[0] * a - q[1] * b, parts[1] = q[0] * b + q[1] * a;
        parts[2] = q[2] * a + q[3] * b, parts[3] = q[3] * a - q[2] * b;
        flops += 12;
    }
    return hypercomplex(kind, parts, form);
}

element byquaternion(const element& x, const element& mk, double& flops) {
    const double* p = mk.quaternion;
    double parts[4];
    if (x.kind == INTEGER || x.kind == REAL) {
        double v = numberof(x);
        for (int i = 0; i < 4; i++) parts[i] = p[i] * v;
        flops += 4;
    } else if (x.kind == COMPLEX) {
        double c = x.value.complex_[0], e = x.value.complex_[1];  // the complex number times p
        parts[0] = c * p[0] - e * p[1], parts[1] = c * p[1] + e * p[0];
        parts[2] = c * p[2] - e * p[3], parts[3] = c * p[3] + e * p[2];
        flops += 12;
    } else {
        const double* q = x.quaternion;  // Hamilton: data times mask
        parts[0] = q[0] * p[0] - q[1] * p[1] - q[2] * p[2] - q[3] * p[3];
        parts[1] = q[0] * p[1] + q[1] * p[0] + q[2] * p[3] - q[3] * p[2];
        parts[2] = q[0] * p[2] - q[1] * p[3] + q[2] * p[0] + q[3] * p[1];
        parts[3] = q[0] * p[3] + q[1] * p[2] - q[2] * p[1] + q[3] * p[0];
        flops += 28;
    }
    return hypercomplex(QUATERNION, parts, formof(x, mk, QUATERNION));
}

element byoctonion(const element& x, const element& mk, double& flops) {
    double parts[8];
    double v = numberof(x);
    for (int i = 0; i < 8; i++) parts[i] = mk.value.octonion[i] * v;
    flops += 8;
    return hypercomplex(OCTONION, parts, formof(x, mk, OCTONION));
}

element inplace(const element& x, const element& mk, double& flops) {
    switch (mk.kind) {
    case ASCII: return bycharacter(x, mk);
    case INTEGER:
    case REAL: return bynumber(x, mk, flops);
    case COMPLEX: return bycomplex(x, mk, flops);
    case QUATERNION: return byquaternion(x, mk, flops);
    default: return byoctonion(x, mk, flops);
    }
}

// What multiply makes of the two, held as a subarray.
element nestedproduct(const element& x, const element& mk, space* cell, space* quads) {
    for (const element* factor : {&x, &mk}) {
        if (stackfull()) refuse(806, &sp, cell);
        space value = valueof(*factor);
        push(value);
    }
    space* top = sp;
    Scalarfunctions[MULTIPLY].dyadic(&top, cell, quads, -2);
    space* holder = newholder();
    *holder = *top;
    *top = space{};
    sp = top - 1;
    element e{};
    e.kind = SUBARRAY;
    e.value.subarray = holder;
    return e;
}

// ------------------------------------------------------------ windows
struct maskrun {
    const stencil& g;
    const space& data;
    const space& mask;
    space* cell;
    space* quads;
};

space window(const maskrun& r, const std::vector<int64_t>& p) {
    const stencil& g = r.g;
    space w = r.mask;
    w.data_pointer = newelements(g.m);
    take(w.shape_pointer);
    uint32_t produced = 0, filled = 0;
    double flops = 0;
    std::vector<int64_t> k(g.rank, 0);
    try {
        for (; filled < g.m; filled++, advance(k, g.n)) {
            int64_t s = source(g, p, k);
            const element& mk = r.mask.data_pointer[filled];
            element e;
            if (s < 0) {
                e = integer(0);
            } else {
                const element& x = r.data.data_pointer[s];
                e = pairof(mk.kind, x.kind) == INPLACE ? inplace(x, mk, flops)
                                                       : nestedproduct(x, mk, r.cell, r.quads);
            }
            produced |= elementflag(e.kind) | (e.kind == SUBARRAY ? ISSTRUCTURE : 0u);
            w.data_pointer[filled] = e;
        }
    } catch (const unwinding&) {
        droppartial(w.data_pointer, filled);
        drop(w.shape_pointer);
        throw;
    }
    addflops0(flops);
    uint32_t flags = (r.mask.flags & ~(COMPLEXED | KINDBITS | HASFILE)) | produced;
    if (g.m > 1) flags &= ~SCALARLIKE;
    w.flags = complexedrule(flags, g.m);
    if (produced & STRUCTURED) w.depth = std::max(w.depth, arraydepth(w.data_pointer, g.m));
    return w;
}

// Empty data: nothing to run; the result is the data.
space* nopositions(space* top) {
    dereferencepoint(top);
    *top = top[-1];
    referencepoint(top);
    return top;
}

}  // namespace

space* mask(const space& function, activation& caller, uint32_t level, space* quads,
            space* top, space* cell) {
    const space data = top[-1];
    const space maskcopy = *top;
    stencil g = geometry(data, maskcopy, cell->second);
    checkpairs(g, data, maskcopy, top - 1, cell);
    if (g.positions == 0) return nopositions(top);
    from_coprocessor[0].current_flops.store(0.0, std::memory_order_relaxed);
    maskrun r{g, data, maskcopy, cell, quads};
    functionruns runs{function, caller, cell, themachine.enterruns(caller, function, level + 2)};
    gathering gathered;
    element* block = nullptr;
    uint32_t filled = 0;
    bool maskout = false;  // the slot holds windows now, the mask is in its copy
    space* slot = top;
    std::vector<int64_t> p(g.rank, 0);
    try {
        block = newelements(g.positions);
        for (; filled < g.positions; filled++, advance(p, g.d)) {
            space w = window(r, p);
            if (!maskout) *top = space{};
            maskout = true;
            *slot = w;
            sp = slot;
            operations += g.m;
            block[filled] = runon(runs, slot, gathered, false);
        }
    } catch (const unwinding&) {
        dropfrom(top + (maskout ? 0 : 1));
        if (maskout) *top = maskcopy;
        sp = top;
        if (block) droppartial(block, filled);
        themachine.leaveruns(caller, runs.run);
        throw;
    }
    themachine.leaveruns(caller, runs.run);
    space result = data;
    take(result.shape_pointer);
    result.data_pointer = block;
    result.elements = g.positions;
    finishresult(result, data, gathered, g.positions);
    space consumed = maskcopy;
    dereferencepoint(&consumed);
    *slot = result;
    sp = slot;
    operations += g.positions;
    return slot;
}
