// What the dyadic and the monadic frame share besides what they share with
// the folds (tavrin/scalarframe.h): the reading of the copy flag, the kinds
// an operand's flags name, the loop choice, the attributes a result keeps,
// the octonion payload of a result, the holds a failed call gives up, the
// result's kind flags, and the run of a slice on a worker.
#pragma once

#include <cstdint>
#include <cstring>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/refderef.h"
#include "tavrin/scalar.h"
#include "tavrin/scalarframe.h"
#include "tavrin/space.h"

// How far a slice got, also when it stopped on an error.
struct slice_progress {
    uint32_t position;  // the first element not written
    uint32_t produced;  // kind bits (and STRUCTURED) of the elements written
    double flops;
    uint32_t deepest;  // the depth of the deepest subarray written
};

// An octonion's parts are written to the frame's staging area, which places
// them in a payload.
template <uint32_t K> inline void readparts(const element& e, double* p) {
    if constexpr (K == INTEGER) p[0] = static_cast<double>(e.value.integer);
    else if constexpr (K == REAL) p[0] = e.value.real;
    else if constexpr (K == COMPLEX) p[0] = e.value.complex_[0], p[1] = e.value.complex_[1];
    else if constexpr (K == QUATERNION) for (int i = 0; i < 4; i++) p[i] = e.quaternion[i];
    else for (int i = 0; i < 8; i++) p[i] = e.value.octonion[i];
}

template <uint32_t K> inline void writeparts(element& e, const double* p, double* octonion) {
    if constexpr (K == REAL) e.value.real = p[0];
    else if constexpr (K == COMPLEX) e.value.complex_[0] = p[0], e.value.complex_[1] = p[1];
    else if constexpr (K == QUATERNION) for (int i = 0; i < 4; i++) e.quaternion[i] = p[i];
    else for (int i = 0; i < 8; i++) octonion[i] = p[i];
}

// A slice stops between two chunks as a failed one when an interrupt is
// noted; the interpreter acts on it once the workers stopped too.
inline void pollslice() {
    if (signalnoted()) abandonsentence();
}

// A slice function of either frame: [lo, end) of a job, nested values
// placed above nesttop, reports shown with *top (none on a worker).
using slice_function = void (*)(const coprocessor_record& job, uint32_t lo, uint32_t end,
                                space* nesttop, space** top, slice_progress& progress);

// The copy argument of a call: its low byte is the flag, less 2 when the
// call is nested inside an element of another.
struct copy_mark {
    bool nested;
    int copyflag;  // 1: the result goes into a new block
};

inline copy_mark readcopy(int copy) {
    int8_t mark = static_cast<int8_t>(copy & 0xFF);
    bool nested = mark < 0;
    return {nested, (nested ? mark + 2 : mark) != 0};
}

// #CT made a real between 0 and 1 where it is not one, and its value: the
// top-level call of a function that reads it makes this on the interpreter
// thread, before anything else. Values that share #CT's block keep theirs.
double repairedtolerance(space* quads);

// Whether a rule reads the comparison tolerance: only such a rule's call
// reads #CT.
template <class R> constexpr bool tolerant() {
    if constexpr (requires { R::tolerant; })
        return R::tolerant;
    else
        return false;
}

// The optional traits of a rule. A rule names those it has in its
// `traits`, and its frame checks, where it instantiates the rule, that the
// rule has exactly those, each in the form the frame reads: a trait
// misspelt or written in another form fails to compile instead of being
// passed over.
enum : uint32_t {
    TOLERANT = 1u << 0,       // tolerant
    IMPOSSIBLE = 1u << 1,     // monadic: impossible(kind)
    JUDGES = 1u << 2,         // monadic: judged and judge(source); dyadic: judge(l, r, shape)
    UNMARKED = 1u << 3,       // monadic: unmarked(kind)
    STAYS = 1u << 4,          // monadic: stays(operand)
    HELDBESIDE = 1u << 5,     // dyadic: held(kind, other, shape)
    SCALARVERDICT = 1u << 6,  // dyadic: scalarverdict(scalar, shape)
    VALIDATED = 1u << 7,      // dyadic: validated(kl, kr, rightscalar)
    PROBABLE = 1u << 8,       // dyadic: probable(plan)
};
template <class R> constexpr uint32_t namedtraits() {
    if constexpr (requires { R::traits; })
        return R::traits;
    else
        return 0;
}
// Whether the rule's traits name `trait` exactly when it is present.
template <class R> constexpr bool namedwhenpresent(uint32_t trait, bool present) {
    return ((namedtraits<R>() & trait) != 0) == present;
}

// The kinds of element that a plain scalar's short road takes: the
// characters and numbers up to the quaternions.
constexpr bool roadkind(uint32_t kind) { return kind - ASCII <= QUATERNION - ASCII; }

// The element kinds that a value's flags name, one bit per kind.
constexpr uint32_t flaggedkinds(uint32_t flags) {
    uint32_t set = ((flags & KINDBITS) >> 8) << ASCII;
    if (flags & STRUCTURED) set |= 1u << SUBARRAY;
    if (flags & HASFILE) set |= 1u << FILEKIND;
    return set;
}

// A file element among other kinds takes the per-element loops, where it is
// refused.
inline bool mixed(const space& s) {
    return (s.flags & MIXED) || (s.elements > 1 && (s.flags & HASFILE) && (s.flags & KINDBITS));
}

// The attributes a result takes of the element it comes from: all but NAMED
// and SILENT; and, where a function's rule drops the mark as well, but RMARK.
constexpr uint16_t keptattributes(const element& e) { return e.attributes & ~(NAMED | SILENT); }
constexpr uint16_t unmarkedattributes(const element& e) { return keptattributes(e) & ~RMARK; }

// The payload of an octonion result: the overwritten element's own when
// nobody else holds it (values reshaped by repetition share payloads).
[[gnu::noinline]] inline double* octonionpayload(const element& old, bool reuse,
                                                 const double* parts) {
    bool keep = reuse && old.kind == OCTONION && blockcount(old.value.octonion) == 1;
    double* payload = keep ? old.value.octonion : newoctonion();
    std::memcpy(payload, parts, 8 * sizeof(double));
    return payload;
}

// An operand whose own block took part of a failed result gets flags that
// describe what it holds now.
inline void recountkinds(space* operand) {
    operand->flags = (operand->flags & ~(KINDBITS | COMPLEXED | STRUCTURED | HASFILE)) |
                     contentflags(operand->data_pointer, operand->elements);
}

// The nested calls running on this thread.
constinit inline thread_local uint32_t nesting = 0;

// A worker's part of the posted job: the very slice function the main side
// runs, over the worker's own slice. A failure has been reported and the
// join unwinds the sentence. Only a job in a new block fails but for an
// interrupt; the worker fills the rest of its slice there, while in an
// operand's own block the cells not reached keep the operand's elements.
// The slice is called as a slice_function is.
template <class SLICE> void workerslice(unsigned slot, SLICE slice) {
    const coprocessor_record& job = to_coprocessors;
    coprocessor_record& self = from_coprocessor[slot];
    uint32_t n = static_cast<uint32_t>(job.count);
    uint32_t lo = slicestart(n, job.slots, slot, job.threshold);
    uint32_t end = slicestart(n, job.slots, slot + 1, job.threshold);
    slice_progress progress{lo, 0, 0.0, 0};
    try {
        slice(job, lo, end, nestingbase(), nullptr, progress);
    } catch (const unwinding&) {
        self.failed = 1;
        uint32_t from = progress.position;
        if (job.inplace)
            progress.produced |= contentflags(job.result_data + from, end - from) & ~COMPLEXED;
        else
            progress.produced |= placeholders(job.result_data, from, end);
    }
    self.kinds = progress.produced;
    self.deepest = progress.deepest;
    self.current_flops.fetch_add(progress.flops, std::memory_order_relaxed);
}

template <slice_function SLICE> void workerslice(unsigned slot) { workerslice(slot, SLICE); }
