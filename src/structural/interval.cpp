// INTERVAL: the range that a count, a from-to pair or a from-to-step triple
// describes, as characters, integers or reals; long ranges are shared with
// the coprocessors, which fill their slices from the job's parameter block.
#include <cmath>
#include <cstdint>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/refderef.h"
#include "tavrin/structural.h"
#include "tavrin/symtab.h"

namespace {

// A range: its first value, its step and its length.
struct range {
    uint32_t kind;  // ASCII, INTEGER or REAL
    int64_t from, step;
    double rfrom, rstep;
    uint32_t n;
};

[[noreturn]] void refused(int code, space** top, space* instruction) {
    exception(code, top, instruction);
    unwind(-1);
}

// ---------------------------------------------------------- characters
range characters(const space& arg, uint32_t count, space** top, space* instruction) {
    const element* d = arg.data_pointer;
    range r{ASCII, 32, 1, 0, 0, 0};
    if (count == 3) refused(155, top, instruction);
    if (count == 1) {
        if (d[0].value.ascii < 32) refused(158, top, instruction);
        r.n = d[0].value.ascii - 31u;
        return r;
    }
    if ((arg.flags & COMPLEXED) || d[1].kind != ASCII) refused(156, top, instruction);
    int64_t a = d[0].value.ascii, b = d[1].value.ascii;
    r.from = a;
    r.step = a <= b ? 1 : -1;
    r.n = static_cast<uint32_t>(std::llabs(b - a) + 1);
    return r;
}

// ------------------------------------------------------------- numbers
// A real within #CT above a whole number snaps down to it, one within #CT
// below snaps up; beyond the integer range nothing is whole.
bool whole(const element& e, double ct, int64_t& value) {
    if (e.kind == INTEGER) {
        value = e.value.integer;
        return true;
    }
    double x = e.value.real;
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
    if (!(n <= static_cast<double>(INTEGER_LIMIT))) refused(146, top, instruction);
}

range numbers(const space& arg, uint32_t count, space* quads, space** top, space* instruction) {
    const element* d = arg.data_pointer;
    if (count > 1) {
        if (arg.flags & (HASCOMPLEX | HASQUATERNION | HASOCTONION)) refused(157, top, instruction);
        for (uint32_t k = 1; k < count; k++) {
            if (d[k].kind >= COMPLEX && d[k].kind <= OCTONION) refused(157, top, instruction);
            if (d[k].kind != INTEGER && d[k].kind != REAL) refused(142, top, instruction);
        }
    }
    int64_t ints[3] = {};
    double reals[3] = {};
    bool integral = readvalues(d, count, comparisontolerance(quads), ints, reals);
    range r{integral ? INTEGER : REAL, 0, 1, 0, 1, 0};

    if (count == 1) {
        if (!integral) refused(153, top, instruction);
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
        if (!rightway) refused(158, top, instruction);
    } else if (std::isnan(from) || std::isnan(to)) {
        refused(158, top, instruction);  // no direction to go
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

// -------------------------------------------------------------- results
// Writes elements [lo, end) by repeated addition from the slice's start.
// Each element is written whole, since the block is not zeroed: the
// cleared element first, then its value over it in the block itself.
template <class T, class SET>
inline void fillrange(element* data, uint32_t lo, uint32_t end, T start, T step, uint32_t kind,
                      uint16_t form, SET set) {
    T v = start;
    for (uint32_t i = lo; i < end; i++) {
        element& e = data[i];
        e = element{};
        e.kind = kind;
        e.form = form;
        set(e, v);
        v += step;
    }
}

void fillintegers(element* data, uint32_t lo, uint32_t end, int64_t start, int64_t step,
                  uint32_t kind, uint16_t form) {
    if (kind == ASCII)
        fillrange(data, lo, end, start, step, kind, form,
                  [](element& e, int64_t v) { e.value.ascii = static_cast<unsigned char>(v); });
    else
        fillrange(data, lo, end, start, step, kind, form,
                  [](element& e, int64_t v) { e.value.integer = v; });
}

void fillreals(element* data, uint32_t lo, uint32_t end, double start, double step, uint16_t form) {
    fillrange(data, lo, end, start, step, REAL, form, [](element& e, double v) { e.value.real = v; });
}

void fill(element* data, const range& r, uint32_t end, uint16_t form) {
    if (r.kind == REAL) {
        fillreals(data, 0, end, r.rfrom, r.rstep, form);
        addflops0(end);
    } else {
        fillintegers(data, 0, end, r.from, r.step, r.kind, form);
    }
}

// The argument lets go of its blocks; the slot then takes the result.
void replace(space* arg, const space& result) {
    space old = *arg;
    *arg = result;
    dereferencepoint(&old);
}

space vectorof(uint32_t n) {
    space v{};
    v.rank = 1;
    v.depth = n ? 1 : 0;
    v.elements = n;
    v.bounds = {0, n ? static_cast<int32_t>(n - 1) : 0};
    v.shape_pointer = newelements(1);
    v.shape_pointer[0].kind = INTEGER;
    v.shape_pointer[0].form = FORM_NUMBER;
    v.shape_pointer[0].value.integer = n;
    v.flags = ISVECTOR | (n == 0 ? ISEMPTY : n == 1 ? ISONEELEMENT : 0u);
    return v;
}

void finish(const space& result) {
    double flops = from_coprocessor[0].current_flops.load(std::memory_order_relaxed);
    flopos = flops;
    from_coprocessor[0].total_flops += flops;
    operations += result.rank == 0 ? 1 : result.elements;
}

void handoff(space* slot, space* instruction, space* quads, const range& r, void* parameters) {
    coprocessor_record& job = newjob();
    job.instruction = instruction;
    job.opcode = instruction->opcode;
    job.function = INTERVAL;
    job.operand = slot;
    job.quads = quads;
    element* p = static_cast<element*>(parameters);
    if (r.kind == REAL) {
        p[0].value.real = r.rfrom;
        p[2].value.real = r.rstep;
    } else {
        p[0].value.integer = r.from;
        p[2].value.integer = r.step;
    }
    job.parameters = parameters;
    job.kinds = r.kind;
    job.form = r.kind == ASCII ? 0 : FORM_CARTESIAN;
    job.result_data = slot->data_pointer;
    job.count = r.n;
    postjob();
    fill(slot->data_pointer, r, slicestart(r.n, job.slots, 1, job.threshold), job.form);
}

}  // namespace

void interval(space** top, space* instruction, space* quads) {
    space* arg = *top;
    from_coprocessor[0].current_flops.store(0.0, std::memory_order_relaxed);
    if (arg->rank < 0) refused(142, top, instruction);
    uint32_t count = arg->rank == 0 ? 1 : arg->elements;
    if ((arg->flags & ISEMPTY) || count == 0 || !arg->data_pointer) {
        space zero = makeinteger(0);
        replace(arg, zero);
        finish(zero);
        return;
    }
    if (count > 3 || (arg->flags & STRUCTURED)) refused(154, top, instruction);

    range r{};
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
        refused(993, top, instruction);  // hypercomplex grids are not built yet
    default:
        refused(142, top, instruction);
    }

    bool parallel = r.n > 1 && handsoff(r.n);
    if (parallel) wait_for_coprocessors();
    // Everything is allocated before the argument changes, so that running
    // out of storage leaves it as it was.
    space result = vectorof(r.n);
    void* parameters = nullptr;
    try {
        if (r.n) result.data_pointer = newelementsraw(r.n);
        if (parallel) parameters = newblock(3 * sizeof(element));
    } catch (...) {
        dereferencepoint(&result);
        throw;
    }
    if (r.n) result.flags |= kindbit(r.kind);
    replace(arg, result);
    if (r.n == 1)
        fill(arg->data_pointer, r, 1, r.kind == ASCII ? 0 : FORM_NUMBER);
    else if (parallel)
        handoff(arg, instruction, quads, r, parameters);
    else
        fill(arg->data_pointer, r, r.n, r.kind == ASCII ? 0 : FORM_CARTESIAN);
    finish(*arg);
}

// A coprocessor's slice of the posted range, from the slice's own start.
void intervalslice(uint32_t slot) {
    const coprocessor_record& job = to_coprocessors;
    uint32_t n = static_cast<uint32_t>(job.count);
    uint32_t lo = slicestart(n, job.slots, slot, job.threshold);
    uint32_t end = slicestart(n, job.slots, slot + 1, job.threshold);
    if (lo >= end) return;
    const element* p = static_cast<const element*>(job.parameters);
    if (job.kinds == REAL) {
        double start = static_cast<double>(lo) * p[2].value.real + p[0].value.real;
        fillreals(job.result_data, lo, end, start, p[2].value.real, job.form);
        from_coprocessor[slot].current_flops.fetch_add(end - lo, std::memory_order_relaxed);
    } else {
        int64_t start = static_cast<int64_t>(lo) * p[2].value.integer + p[0].value.integer;
        fillintegers(job.result_data, lo, end, start, p[2].value.integer,
                     static_cast<uint32_t>(job.kinds), job.form);
    }
}
