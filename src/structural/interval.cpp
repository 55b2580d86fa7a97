// INTERVAL: the range that a count, a from-to pair or a from-to-step triple
// describes, as characters, integers or reals, or, from complex, quaternion
// and octonion bounds, the grid of every combination of their component
// ranges. Long ranges are shared with the coprocessors, which fill their
// slices from the job's parameter block alone.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/math.h"
#include "tavrin/refderef.h"
#include "tavrin/structural.h"
#include "tavrin/symtab.h"

namespace {

constexpr uint32_t MAXPARTS = 8;

// A range or a grid, with everything that filling a slice of it needs; a
// hand-off copies it into the job's parameter block.
struct range {
    uint32_t kind;  // the element kind written: ASCII .. OCTONION
    int64_t from, step;  // character and integer ranges
    double rfrom, rstep;  // real ranges
    uint32_t n;           // elements
    uint32_t dims;        // grids: components in use, axis k is component k
    uint32_t polarkind;   // polar grids: the kind whose kernels give the components back
    uint32_t counts[MAXPARTS];
    double starts[MAXPARTS], steps[MAXPARTS];
};

// ---------------------------------------------------------- characters
range characters(const space& arg, uint32_t count, space** top, space* instruction) {
    const element* d = arg.data_pointer;
    range r{};
    r.kind = ASCII;
    r.from = 32;
    r.step = 1;
    if (count == 3) refuse(155, top, instruction);
    if (count == 1) {
        if (d[0].value.ascii < 32) refuse(158, top, instruction);
        r.n = d[0].value.ascii - 31u;
        return r;
    }
    if ((arg.flags & COMPLEXED) || d[1].kind != ASCII) refuse(156, top, instruction);
    int64_t a = d[0].value.ascii, b = d[1].value.ascii;
    r.from = a;
    r.step = a <= b ? 1 : -1;
    r.n = static_cast<uint32_t>(std::llabs(b - a) + 1);
    return r;
}

// ------------------------------------------------------------- numbers
// A real within #CT above a whole number snaps down to it, one within #CT
// below snaps up; beyond the integer range nothing is whole.
bool wholereal(double x, double ct, int64_t& value) {
    if (!(std::fabs(x) <= static_cast<double>(INTEGER_LIMIT))) return false;
    if (std::floor(x) == std::ceil(x - ct)) {
        value = static_cast<int64_t>(std::floor(x));
        return true;
    }
    if (std::ceil(x) == std::floor(x + ct)) {
        value = static_cast<int64_t>(std::ceil(x));
        return true;
    }
    return false;
}

bool whole(const element& e, double ct, int64_t& value) {
    if (e.kind == INTEGER) {
        value = e.value.integer;
        return true;
    }
    return wholereal(e.value.real, ct, value);
}

double realof(const element& e) {
    return e.kind == INTEGER ? static_cast<double>(e.value.integer) : e.value.real;
}

// The values in the order from, to, step: whole ones while every value so
// far was whole, and from the first that is not, reals taken as they are.
bool readvalues(const element* d, uint32_t count, double ct, int64_t* ints, double* reals) {
    bool integral = true;
    for (uint32_t k = 0; k < count; k++) {
        if (integral && whole(d[k], ct, ints[k])) {
            reals[k] = static_cast<double>(ints[k]);
            continue;
        }
        integral = false;
        reals[k] = realof(d[k]);
    }
    return integral;
}

void checkcount(double n, space** top, space* instruction) {
    if (!(n <= static_cast<double>(INTEGER_LIMIT))) refuse(146, top, instruction);
}

range numbers(const space& arg, uint32_t count, space* quads, space** top, space* instruction) {
    const element* d = arg.data_pointer;
    if (count > 1) {
        if (arg.flags & (HASCOMPLEX | HASQUATERNION | HASOCTONION)) refuse(157, top, instruction);
        for (uint32_t k = 1; k < count; k++) {
            if (d[k].kind >= COMPLEX && d[k].kind <= OCTONION) refuse(157, top, instruction);
            if (d[k].kind != INTEGER && d[k].kind != REAL) refuse(142, top, instruction);
        }
    }
    int64_t ints[3] = {};
    double reals[3] = {};
    bool integral = readvalues(d, count, comparisontolerance(quads), ints, reals);
    range r{};
    r.kind = integral ? INTEGER : REAL;
    r.step = 1;
    r.rstep = 1;

    if (count == 1) {
        if (!integral) refuse(153, top, instruction);
        int64_t io = indexorigin(quads);
        int64_t v = ints[0];
        r.from = v >= 0 ? io : -io;
        r.step = v >= 0 ? 1 : -1;
        r.n = static_cast<uint32_t>(std::llabs(v));
        return r;
    }

    double from = reals[0], to = reals[1];
    if (count == 3) {
        double step = reals[2];
        bool rightway = from <= to ? step > 0 : from > to && step < 0;
        if (!rightway) refuse(158, top, instruction);
    } else if (std::isnan(from) || std::isnan(to)) {
        refuse(158, top, instruction);  // no direction to go
    }

    if (integral) {
        r.from = ints[0];
        r.step = count == 3 ? ints[2] : ints[1] >= ints[0] ? 1 : -1;
        int64_t n = (ints[1] - ints[0]) / r.step + 1;
        checkcount(static_cast<double>(n), top, instruction);
        r.n = static_cast<uint32_t>(n);
        return r;
    }
    r.rfrom = from;
    r.rstep = count == 3 ? reals[2] : to >= from ? 1.0 : -1.0;
    double n = (count == 3 ? std::trunc((to - from) / r.rstep) : std::trunc(std::fabs(to - from))) + 1;
    checkcount(n, top, instruction);
    r.n = static_cast<uint32_t>(n);
    return r;
}

// ---------------------------------------------------------------- grids
uint32_t partsof(uint32_t kind) { return kind == COMPLEX ? 2 : kind == QUATERNION ? 4 : 8; }

const double* componentsof(const element& e) {
    switch (e.kind) {
    case COMPLEX: return e.value.complex_;
    case QUATERNION: return e.quaternion;
    default: return e.value.octonion;
    }
}

// Polar bounds are ranged over magnitude and angles; every element stores
// cartesian components, whatever its form.
void topolar(uint32_t kind, double* c) {
    if (kind == COMPLEX) polarcomplex(c, c);
    else if (kind == QUATERNION) polarquat(c, c);
    else polarocto(c, c);
}

void tocartesian(uint32_t kind, double* c) {
    if (kind == COMPLEX) cartesiancomplex(c, c);
    else if (kind == QUATERNION) cartesianquat(c, c);
    else cartesianocto(c, c);
}

uint32_t gridkind(uint32_t dims) { return dims == 2 ? COMPLEX : dims <= 4 ? QUATERNION : OCTONION; }

// A range of one dimension: the first components as a vector of reals.
range firstcomponents(double (*bounds)[MAXPARTS], uint32_t count, space* quads, space** top,
                      space* instruction) {
    element first[3] = {};
    for (uint32_t b = 0; b < count; b++) {
        first[b].kind = REAL;
        first[b].value.real = bounds[b][0];
    }
    space reals{};
    reals.rank = 1;
    reals.flags = ISVECTOR | HASREAL;
    reals.elements = count;
    reals.data_pointer = first;
    return numbers(reals, count, quads, top, instruction);
}

// The counts of one (to) bound: |c_k| from +-#IO by +-1.
void singlecounts(range& r, const double* c, uint32_t parts, space* quads, space** top,
                  space* instruction) {
    double ct = comparisontolerance(quads);
    int64_t io = indexorigin(quads);
    for (uint32_t k = 0; k < parts; k++) {
        int64_t v = 0;
        if (std::fabs(c[k]) >= static_cast<double>(INTEGER_LIMIT) || !wholereal(c[k], ct, v))
            refuse(153, top, instruction);
        if (k >= r.dims) continue;
        r.counts[k] = static_cast<uint32_t>(std::llabs(v));
        r.starts[k] = static_cast<double>(v >= 0 ? io : -io);
        r.steps[k] = v >= 0 ? 1.0 : -1.0;
    }
}

// The counts of (from, to) and (from, to, step) bounds, checked in order.
void boundcounts(range& r, double (*b)[MAXPARTS], uint32_t count, space** top, space* instruction) {
    for (uint32_t k = 0; k < r.dims; k++) {
        double from = b[0][k], to = b[1][k];
        if (count == 3) {
            double step = b[2][k];
            bool rightway = from <= to ? step > 0 : from > to && step < 0;
            if (!rightway) refuse(158, top, instruction);
            r.steps[k] = step;
        } else {
            if (std::isnan(from) || std::isnan(to)) refuse(158, top, instruction);
            r.steps[k] = from > to ? -1.0 : 1.0;
        }
        r.starts[k] = from;
    }
    for (uint32_t k = 0; k < r.dims; k++) {
        double span = b[1][k] - b[0][k];
        double n = std::trunc(std::fabs(count == 3 ? span / r.steps[k] : span)) + 1;
        checkcount(n, top, instruction);
        r.counts[k] = static_cast<uint32_t>(n);
    }
}

range hypercomplex(const space& arg, uint32_t count, space* quads, space** top, space* instruction) {
    const element* d = arg.data_pointer;
    uint32_t kind = d[0].kind;
    if (count > 1) {
        if (arg.flags & COMPLEXED) refuse(157, top, instruction);
        for (uint32_t b = 1; b < count; b++)
            if (d[b].kind != kind) refuse(157, top, instruction);
    }
    uint32_t parts = partsof(kind);
    double bounds[3][MAXPARTS] = {};
    bool polar = false;
    for (uint32_t b = 0; b < count; b++) {
        std::memcpy(bounds[b], componentsof(d[b]), parts * sizeof(double));
        polar = polar || d[b].form == FORM_POLAR;
    }
    if (polar)
        for (uint32_t b = 0; b < count; b++) topolar(kind, bounds[b]);

    range r{};
    r.dims = 1;
    for (uint32_t b = 0; b < count; b++)
        for (uint32_t k = 0; k < parts; k++)
            if (bounds[b][k] != 0 && k + 1 > r.dims) r.dims = k + 1;
    if (r.dims == 1) {
        if (count == 1) singlecounts(r, bounds[0], parts, quads, top, instruction);
        return firstcomponents(bounds, count, quads, top, instruction);
    }
    if (count == 1) singlecounts(r, bounds[0], parts, quads, top, instruction);
    else boundcounts(r, bounds, count, top, instruction);

    uint64_t n = 1;
    for (uint32_t k = 0; k < r.dims && n != 0; k++) {
        n *= r.counts[k];
        if (n > static_cast<uint64_t>(INTEGER_LIMIT)) refuse(146, top, instruction);
    }
    r.n = static_cast<uint32_t>(n);
    r.kind = gridkind(r.dims);
    r.polarkind = polar ? kind : 0;
    return r;
}

// The element of a grid at the cursor's components.
struct cursor {
    uint32_t index[MAXPARTS];
    double value[MAXPARTS];
};

// Splits a position into its axis indices, component 0 fastest; each
// component starts from its start plus its index times its step.
void place(const range& g, uint32_t at, cursor& c) {
    for (uint32_t k = 0; k < g.dims; k++) {
        uint32_t i = at % g.counts[k];
        at /= g.counts[k];
        c.index[k] = i;
        c.value[k] = i == 0 ? g.starts[k] : g.starts[k] + static_cast<double>(i) * g.steps[k];
    }
}

// The next position: component 0 grows by its step until its count is
// reached, then restarts and carries into the next component.
void advance(const range& g, cursor& c) {
    for (uint32_t k = 0; k < g.dims; k++) {
        if (++c.index[k] < g.counts[k]) {
            c.value[k] += g.steps[k];
            return;
        }
        c.index[k] = 0;
        c.value[k] = g.starts[k];
    }
}

// Writes one grid element; false when its octonion payload cannot be made.
bool writegrid(element& e, const range& g, const cursor& c, uint16_t form) {
    double parts[MAXPARTS] = {};
    std::memcpy(parts, c.value, g.dims * sizeof(double));
    if (g.polarkind) tocartesian(g.polarkind, parts);
    e = element{};
    e.kind = g.kind;
    e.form = form;
    switch (g.kind) {
    case COMPLEX: std::memcpy(e.value.complex_, parts, 2 * sizeof(double)); return true;
    case QUATERNION: std::memcpy(e.quaternion, parts, 4 * sizeof(double)); return true;
    default: {
        auto* payload = static_cast<double*>(trynewblock(MAXPARTS * sizeof(double)));
        if (!payload) return false;
        std::memcpy(payload, parts, MAXPARTS * sizeof(double));
        e.value.octonion = payload;
        return true;
    }
    }
}

// How a fill ended, and the first element it did not write. Out of
// storage, the rest of a grid's slice becomes integer zeros, so that the
// block stays whole to release.
enum fillend { FILLED, NOROOM, STOPPED };
struct filled {
    fillend how;
    uint32_t at;
};

void zeros(element* data, uint32_t from, uint32_t end) {
    for (uint32_t i = from; i < end; i++) {
        data[i] = element{};
        data[i].kind = INTEGER;
    }
}

// Between two chunks: an interrupt noted stops the fill.
bool stopsat(uint32_t i, uint32_t end) { return i < end && signalnoted(); }

// Fills elements [lo, end) of a grid.
filled fillgrid(element* data, const range& g, uint32_t lo, uint32_t end, uint16_t form) {
    if (lo >= end) return {FILLED, end};  // also an empty grid, whose counts include 0
    cursor c{};
    place(g, lo, c);
    for (uint32_t i = lo; i < end;) {
        for (uint32_t stop = chunkend(i, end); i < stop; i++, advance(g, c)) {
            if (writegrid(data[i], g, c, form)) continue;
            zeros(data, i, end);
            return {NOROOM, end};
        }
        if (stopsat(i, end)) return {STOPPED, i};
    }
    return {FILLED, end};
}

// -------------------------------------------------------------- results
// Writes elements [lo, end) by repeated addition from the slice's start.
// Each element is written whole, since the block is not zeroed: the
// cleared element first, then its value over it in the block itself.
template <class T, class SET>
inline filled fillrange(element* data, uint32_t lo, uint32_t end, T start, T step, uint32_t kind,
                        uint16_t form, SET set) {
    T v = start;
    for (uint32_t i = lo; i < end;) {
        for (uint32_t stop = chunkend(i, end); i < stop; i++) {
            element& e = data[i];
            e = element{};
            e.kind = kind;
            e.form = form;
            set(e, v);
            v += step;
        }
        if (stopsat(i, end)) return {STOPPED, i};
    }
    return {FILLED, end};
}

filled fillintegers(element* data, uint32_t lo, uint32_t end, int64_t start, int64_t step,
                    uint32_t kind, uint16_t form) {
    if (kind == ASCII)
        return fillrange(data, lo, end, start, step, kind, form,
                         [](element& e, int64_t v) { e.value.ascii = static_cast<unsigned char>(v); });
    return fillrange(data, lo, end, start, step, kind, form,
                     [](element& e, int64_t v) { e.value.integer = v; });
}

filled fillreals(element* data, uint32_t lo, uint32_t end, double start, double step, uint16_t form) {
    return fillrange(data, lo, end, start, step, REAL, form,
                     [](element& e, double v) { e.value.real = v; });
}

// Fills elements [lo, end) of any range from its own start; the flops go
// to `flops`.
filled fill(element* data, const range& r, uint32_t lo, uint32_t end, uint16_t form,
            std::atomic<double>& flops) {
    if (r.kind >= COMPLEX) {
        filled how = fillgrid(data, r, lo, end, form);
        flops.fetch_add(static_cast<double>(r.dims) * (end - lo), std::memory_order_relaxed);
        return how;
    }
    if (r.kind == REAL) {
        double start = lo == 0 ? r.rfrom : static_cast<double>(lo) * r.rstep + r.rfrom;
        flops.fetch_add(end - lo, std::memory_order_relaxed);
        return fillreals(data, lo, end, start, r.rstep, form);
    }
    return fillintegers(data, lo, end, static_cast<int64_t>(lo) * r.step + r.from, r.step, r.kind,
                        form);
}

// A slice of a value already in its slot, which must stay whole: a stopped
// fill's tail becomes integer zeros.
fillend fillslice(element* data, const range& r, uint32_t lo, uint32_t end, uint16_t form,
                  std::atomic<double>& flops) {
    filled how = fill(data, r, lo, end, form, flops);
    if (how.how == STOPPED) zeros(data, how.at, end);
    return how.how;
}

// A fill that did not end: out of storage, or stopped for an interrupt,
// which is acted on here, once the workers (if any) have stopped too.
[[noreturn]] void unfilled(fillend how) {
    if (how == STOPPED) pollsignals();
    exceptionjump();
}

// The argument lets go of its blocks; the slot then takes the result.
void replace(space* arg, const space& result) {
    space old = *arg;
    *arg = result;
    dereferencepoint(&old);
}

element* shapeof(const range& r, int32_t rank) {
    element* shape = newelements(static_cast<size_t>(rank));
    for (int32_t k = 0; k < rank; k++) {
        shape[k].kind = INTEGER;
        shape[k].form = FORM_NUMBER;
        shape[k].value.integer = rank == 1 ? r.n : r.counts[k];
    }
    return shape;
}

// The result's descriptor and shape block; a grid with a zero count has
// the empty form.
space resultof(const range& r) {
    bool grid = r.kind >= COMPLEX;
    space v{};
    v.rank = grid ? static_cast<int32_t>(r.dims) : 1;
    v.depth = r.n ? 1 : 0;
    v.elements = r.n;
    v.bounds = {0, r.n ? static_cast<int32_t>(r.n - 1) : 0};
    v.shape_pointer = shapeof(r, v.rank);
    v.flags = (grid ? ISARRAY : ISVECTOR) | (r.n == 0 ? ISEMPTY : r.n == 1 ? ISONEELEMENT : 0u);
    if (r.n) v.flags |= kindbit(r.kind);
    return v;
}

uint16_t rangeform(const range& r, uint16_t form) {
    if (r.kind == ASCII) return 0;
    return r.n == 1 ? uint16_t{FORM_NUMBER} : form;
}

void finish(const space& result) {
    double flops = from_coprocessor[0].current_flops.load(std::memory_order_relaxed);
    flopos = flops;
    from_coprocessor[0].total_flops += flops;
    operations += elementcount(result);
}

void handoff(space* slot, space* instruction, space* quads, const range& r, uint16_t form,
             range* parameters) {
    coprocessor_record& job = newjob();
    job.instruction = instruction;
    job.opcode = instruction->opcode;
    job.function = INTERVAL;
    job.monadic = [](space*, space*, space*, unsigned k) { intervalslice(k); };
    job.operand = slot;
    job.quads = quads;
    *parameters = r;
    job.parameters = parameters;
    job.kinds = r.kind;
    job.form = form;
    job.result_data = slot->data_pointer;
    job.count = r.n;
    postjob();
    uint32_t own = slicestart(r.n, job.slots, 1, job.threshold);
    fillend how = fillslice(slot->data_pointer, r, 0, own, form, from_coprocessor[0].current_flops);
    if (how == FILLED) return;
    abandonjob();  // the slot holds a whole value, discarded with the report
    unfilled(how);
}

}  // namespace

void interval(space** top, space* instruction, space* quads) {
    space* arg = *top;
    from_coprocessor[0].current_flops.store(0.0, std::memory_order_relaxed);
    if (arg->rank < 0) refuse(142, top, instruction);
    uint32_t count = elementcount(*arg);
    if ((arg->flags & ISEMPTY) || count == 0) {
        space zero = makeinteger(0);
        replace(arg, zero);
        finish(zero);
        return;
    }
    if (count > 3 || (arg->flags & STRUCTURED)) refuse(154, top, instruction);

    range r{};
    uint16_t form = FORM_CARTESIAN;
    switch (arg->data_pointer[0].kind) {
    case ASCII:
        r = characters(*arg, count, top, instruction);
        break;
    case INTEGER:
    case REAL:
        r = numbers(*arg, count, quads, top, instruction);
        break;
    case COMPLEX:
    case QUATERNION:
    case OCTONION:
        r = hypercomplex(*arg, count, quads, top, instruction);
        if (r.kind < COMPLEX) break;  // a range of one dimension
        if (count == 1) form = arg->data_pointer[0].form;
        else if (r.polarkind) form = FORM_POLAR;
        break;
    default:
        refuse(142, top, instruction);
    }
    form = rangeform(r, form);

    bool parallel = r.n > 1 && handsoff(r.n);
    if (parallel) wait_for_coprocessors();
    // Everything is allocated before the argument changes, so that running
    // out of storage leaves it as it was.
    space result = resultof(r);
    range* parameters = nullptr;
    try {
        if (r.n) result.data_pointer = newelementsraw(r.n);
        if (parallel) parameters = static_cast<range*>(newblock(sizeof(range)));
    } catch (...) {
        dereferencepoint(&result);
        throw;
    }
    if (parallel) {
        replace(arg, result);
        handoff(arg, instruction, quads, r, form, parameters);
    } else {
        filled how = fill(result.data_pointer, r, 0, r.n, form, from_coprocessor[0].current_flops);
        if (how.how != FILLED) {
            result.elements = how.at;  // only these were written
            dereferencepoint(&result);
            unfilled(how.how);
        }
        replace(arg, result);
    }
    finish(*arg);
}

// A coprocessor's slice of the posted range, from the slice's own start and
// the job's parameter block.
void intervalslice(uint32_t slot) {
    const coprocessor_record& job = to_coprocessors;
    uint32_t n = static_cast<uint32_t>(job.count);
    uint32_t lo = slicestart(n, job.slots, slot, job.threshold);
    uint32_t end = slicestart(n, job.slots, slot + 1, job.threshold);
    if (lo >= end) return;
    const range& r = *static_cast<const range*>(job.parameters);
    fillend how = fillslice(job.result_data, r, lo, end, job.form, from_coprocessor[slot].current_flops);
    if (how == FILLED) return;
    if (how == NOROOM) refuse(27, nullptr, nullptr);
    unwind(-1);
}
