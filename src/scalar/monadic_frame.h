// The frame that every monadic scalar function shares: the nested mark of
// the copy flag, the choice between the operand's own block and a new one,
// the hand-off to the coprocessors, the general and homogeneous element
// loops, nested values, the result's flags and the counters, and the short
// road of a plain scalar.
//
// A function supplies a rule: a struct of traits and one kernel per kind.
//
//   struct SomeRule {
//       static constexpr uint16_t opcode;              // its instruction
//       static constexpr monadic_worker_half worker;   // its worker half (vec_...); a
//                                                      // random_worker_half for a rule
//                                                      // that draws from a generator
//       static constexpr bool accepts(uint32_t kind);  // kinds 2 to 8 with a rule;
//                                                      // the others are refused with 994
//       static constexpr bool infallible(uint32_t kind);  // kinds its kernel never fails
//                                                      // on: no refusal, no trap (the
//                                                      // payload of an octonion result
//                                                      // is the frame's)
//       static constexpr uint32_t traits;              // the optional traits below that it
//                                                      // has (TOLERANT, IMPOSSIBLE, JUDGES,
//                                                      // UNMARKED, STAYS), if any
//       static constexpr bool tolerant;                // optional: it reads #CT (default
//                                                      // false): mc.tolerance holds it
//       static constexpr bool impossible(uint32_t kind);  // optional: kinds refused with
//                                                      // 991 in a value of that kind alone
//       static constexpr uint32_t judged;              // optional, with judge(): the kind
//       static uint32_t judge(const element& source);  // bits whose elements it refuses by
//                                                      // form or value, and the verdict (0
//                                                      // or a message) on such an element
//       static constexpr bool unmarked(uint32_t kind); // optional: kinds whose results lose
//                                                      // RMARK as well (default none)
//       static bool stays(const space& operand);       // optional: an operand that a top-level
//                                                      // call leaves as it is, uncounted
//       template <uint32_t K>                          // writes kind, form, name and value
//       static uint32_t apply(const element& source,   // into the result's cell, and the
//                             element& result,         // attributes where they are not the
//                             monadic_context& mc);    // frame's, and returns its kind bit,
//                                                      // with ISPROBABLE when the result
//                                                      // is to carry it; an octonion's
//                                                      // parts go to mc.octonion
//   };
//
// The result's cell comes to apply() with the attributes of its element
// less NAMED and SILENT, and less RMARK for the kinds that unmarked() names.
//
// A rule that never fails may take its first four traits from
// NumericRule<OPCODE, WORKER> (every number) or CharacterNumericRule (every
// character and number).
//
// A tolerant function's top-level call repairs #CT and reads it once; the
// job and every nested call carry that tolerance, so no worker and no nested
// call reads the system variables.
//
// Refusals come before anything is written or handed off: when the
// operand's flags name a kind without a rule or a judged kind, its elements
// are looked at in order and the first refused one is reported. A call
// whose elements can still fail (a kernel's own refusal, a nested value,
// an octonion result with no payload of the operand's to take over) writes
// a new block, so that after any failure the operand is as it was, on the
// serial road and split alike.
//
// Its unit instantiates monadic_main and monadic_slice; its worker half calls
// monadic_worker, which runs the very same monadic_slice over the worker's
// slice, so that a split job computes what the serial one does. A drawing
// rule draws from the generator state of the thread it runs on: the main
// side's caller passes it, a worker uses its slot's own, and a nested value
// draws from the state of the call that meets it.
#pragma once

#include <cstdint>
#include <cstring>

#include <type_traits>

#include "frame_common.h"
#include "tavrin/math.h"

// The traits of a rule over every number whose kernels never fail.
template <uint16_t OPCODE, monadic_worker_half WORKER> struct NumericRule {
    static constexpr uint16_t opcode = OPCODE;
    static constexpr monadic_worker_half worker = WORKER;
    static constexpr bool accepts(uint32_t kind) { return kind >= INTEGER && kind <= OCTONION; }
    static constexpr bool infallible(uint32_t) { return true; }
};

// The same over every character too; its worker half may draw.
template <uint16_t OPCODE, auto WORKER> struct CharacterNumericRule {
    static constexpr uint16_t opcode = OPCODE;
    static constexpr decltype(WORKER) worker = WORKER;
    static constexpr bool accepts(uint32_t kind) {
        return kind == ASCII || (kind >= INTEGER && kind <= OCTONION);
    }
    static constexpr bool infallible(uint32_t) { return true; }
};

// What the kernels of one slice share with the frame.
struct monadic_context {
    space** top;  // for reports; none on a worker
    space* instruction;
    bool inplace;  // the result overwrites the operand's elements
    double tolerance;  // #CT of the operation, for a tolerant rule
    double flops;
    double octonion[8];  // the parts of an octonion result, placed by settle()
    int64_t* prng;       // a drawing rule's generator state
    bool probable;       // the operand carried ISPROBABLE, or this slice has drawn
};

// A rule whose worker half takes a generator state draws from one.
template <class R>
constexpr bool drawing = std::is_same_v<std::remove_cv_t<decltype(R::worker)>, random_worker_half>;

// The rule has the optional traits its `traits` names, and no other.
template <class R> constexpr bool monadictraits() {
    static_assert(namedwhenpresent<R>(TOLERANT, requires { R::tolerant; }),
                  "a rule has `tolerant` exactly when its traits name TOLERANT");
    static_assert(namedwhenpresent<R>(IMPOSSIBLE, requires(uint32_t kind) { R::impossible(kind); }),
                  "a rule has `impossible(kind)` exactly when its traits name IMPOSSIBLE");
    static_assert(namedwhenpresent<R>(JUDGES, requires { R::judged; }),
                  "a rule has `judged` exactly when its traits name JUDGES");
    static_assert(namedwhenpresent<R>(JUDGES, requires(const element& source) { R::judge(source); }),
                  "a rule has `judge(source)` exactly when its traits name JUDGES");
    static_assert(namedwhenpresent<R>(UNMARKED, requires(uint32_t kind) { R::unmarked(kind); }),
                  "a rule has `unmarked(kind)` exactly when its traits name UNMARKED");
    static_assert(namedwhenpresent<R>(STAYS, requires(space* top) { R::stays(*top); }),
                  "a rule has `stays(operand)` exactly when its traits name STAYS");
    constexpr uint32_t monadic = TOLERANT | IMPOSSIBLE | JUDGES | UNMARKED | STAYS;
    static_assert((namedtraits<R>() & ~monadic) == 0,
                  "a monadic rule's traits are TOLERANT, IMPOSSIBLE, JUDGES, UNMARKED and STAYS");
    return true;
}

// One draw of a drawing rule: a real strictly between 0 and 1.
inline double drawunit(monadic_context& mc) {
    return static_cast<double>(PRNGS(mc.prng)) * (1.0 / 2147483647.0);
}

// The job's loop: the operand's flags at entry decide, never its live flags.
enum : uint32_t { MONADIC_HOMOGENEOUS, MONADIC_GENERAL };

// What a result's elements decide of its flags anew: its kinds, whether two
// or more meet, its files. Its nesting is the operand's, whose subarrays the
// function goes into.
constexpr uint32_t RENEWEDBITS = COMPLEXED | KINDBITS | HASFILE;

template <class R>
void monadic_main(space* top, space* instruction, space* quads, int copy, int64_t* prng = nullptr);
template <class R>
void monadic_run(space* top, space* instruction, space* quads, int copy, int64_t* prng,
                 double tolerance);
template <class R>
void monadic_slice(const coprocessor_record& job, uint32_t lo, uint32_t end, space* nesttop,
                   space** top, slice_progress& progress, int64_t* prng);

// ------------------------------------------------------- writing results
// Completes a result the rule wrote into its cell, from a copy of the source
// element: an octonion result may take the source's payload only in place;
// in the operand's own block the old element lets go of what the result does
// not keep; in a new block the result takes its own reference on a name it
// keeps. A name slot the result does not own is left empty.
inline void settle(element& out, const element& old, monadic_context& mc) {
    if (out.kind == OCTONION) {
        out.name = nullptr;
        out.value.octonion = octonionpayload(old, mc.inplace, mc.octonion);
    } else if (out.kind != QUATERNION && !ownsname(out)) {
        out.name = nullptr;
    }
    if (!mc.inplace) {
        if (ownsname(out)) take(out.name);
        return;
    }
    if (ownsname(old) && !(ownsname(out) && out.name == old.name)) {
        char* name = old.name;
        drop(name);
    }
    if (old.kind == OCTONION && !(out.kind == OCTONION && out.value.octonion == old.value.octonion)) {
        double* payload = old.value.octonion;
        drop(payload);
    }
}

// What rules of several members write: a real of FORM_NUMBER, and the form
// a hypercomplex result keeps (the cartesian and polar tags stay, every
// other form becomes FORM_NUMBER).
inline void writereal(element& r, double value) {
    r.kind = REAL;
    r.form = FORM_NUMBER;
    r.value.real = value;
}

constexpr uint16_t keptform(uint16_t form) {
    return form == FORM_CARTESIAN || form == FORM_POLAR ? form : uint16_t{FORM_NUMBER};
}

// Whether a rule's results of a kind lose RMARK: only those it names.
template <class R> constexpr bool unmarked(uint32_t kind) {
    if constexpr (requires { R::unmarked(kind); })
        return R::unmarked(kind);
    else
        return false;
}

// The rule reads a copy of the source, since in place the result is
// written over it; a cell of a new block starts cleared, as an element of
// a zeroed block would, and either gets the attributes its result keeps.
template <class R, uint32_t K>
inline uint32_t applyrule(const element& source, element& out, monadic_context& mc) {
    element old = source;
    if (!mc.inplace) out = element{};
    out.attributes = unmarked<R>(K) ? unmarkedattributes(old) : keptattributes(old);
    uint32_t produced = R::template apply<K>(old, out, mc);
    settle(out, old, mc);
    return produced;
}

// A step that may fail puts the cell back as it was.
template <class R, uint32_t K>
void guardedapply(const element& source, element& out, monadic_context& mc, uint32_t& produced) {
    const element old = source;
    try {
        produced |= applyrule<R, K>(old, out, mc);
    } catch (...) {
        if (mc.inplace) out = old;
        throw;
    }
}

// ---------------------------------------------------------- nested values
// A subarray's value is worked on as a value of its own in the place above
// nesttop: a copy of it with references taken, whose result goes into a new
// holder of the new block.
template <class R>
void nestedvalue(const coprocessor_record& job, element& out, const element& source,
                 space* nesttop, monadic_context& mc, uint32_t& produced) {
    space* place = nesttop + 1;
    if (nesting >= MAXNESTING) refuse(TOODEEP, mc.top, mc.instruction);
    if (place > nestinglimit()) refuse(806, mc.top, mc.instruction);
    *place = *source.value.subarray;
    referencepoint(place);
    nesting++;
    try {
        monadic_run<R>(place, mc.instruction, job.quads, 1 - 2, mc.prng, mc.tolerance);
    } catch (...) {  // the nested call left its value valid
        nesting--;
        dereferencepoint(place);
        *place = space{};
        throw;
    }
    nesting--;
    space* fresh = holderfor(*place);
    element value = source;
    value.value.subarray = fresh;
    if (ownsname(value)) take(value.name);
    out = value;
    *place = space{};
    produced |= STRUCTURED;
}

// ------------------------------------------------------------ the loops
// The loop over one kind keeps its position, kinds and flops in locals,
// which the compiler holds in registers, when nothing can fail on that
// kind; otherwise (the kernel's own failure, an octonion payload to make)
// it tracks them where the slice's handler finds them.
template <class R, uint32_t K>
[[gnu::noinline]] void kindloop(const coprocessor_record& job, uint32_t& i, uint32_t end,
                                monadic_context& mc, uint32_t& produced) {
    const element* source = job.source_data;
    element* result = job.result_data;
    if constexpr (!R::infallible(K) || K == OCTONION) {
        for (; i < end; i++) guardedapply<R, K>(source[i], result[i], mc, produced);
    } else {
        monadic_context local = mc;
        uint32_t kinds = 0;
        // inlined, or the locals it shares would live in memory
        auto loop = [&]<bool INPLACE>() __attribute__((always_inline)) {
            local.inplace = INPLACE;
            for (uint32_t k = i; k < end; k++) kinds |= applyrule<R, K>(source[k], result[k], local);
        };
        if (mc.inplace)
            loop.template operator()<true>();
        else
            loop.template operator()<false>();
        i = end, produced |= kinds, mc = local;
    }
}

// The kinds that no rule of the member handles: 994, but 991 for a kind
// that cannot make up a value of one kind (a subarray, or a kind the member
// calls impossible) met in the homogeneous loop.
template <class R> constexpr int kindrefusal(uint32_t kind, bool homogeneous) {
    bool impossible = kind == SUBARRAY;
    if constexpr (requires { R::impossible(kind); }) impossible = impossible || R::impossible(kind);
    return homogeneous && impossible ? 991 : 994;
}

template <class R>
[[noreturn]] void refusekind(uint32_t kind, monadic_context& mc, bool homogeneous) {
    refuse(kindrefusal<R>(kind, homogeneous), mc.top, mc.instruction);
}

// Calls body.operator()<K>() for a kind the rule accepts.
template <class R, class F> inline void withkind(uint32_t kind, F&& body) {
    switch (kind) {
#define MONADICKIND(K) \
    case K:            \
        if constexpr (R::accepts(K)) body.template operator()<K>(); \
        break;
        MONADICKIND(ASCII)
        MONADICKIND(INTEGER)
        MONADICKIND(REAL)
        MONADICKIND(COMPLEX)
        MONADICKIND(QUATERNION)
        MONADICKIND(OCTONION)
#undef MONADICKIND
    }
}

template <class R> constexpr bool hasrule(uint32_t kind) {
    return kind >= ASCII && kind <= OCTONION && kind != UNICODE && R::accepts(kind);
}

template <class R>
void generalloop(const coprocessor_record& job, uint32_t& i, uint32_t end, space* nesttop,
                 monadic_context& mc, uint32_t& produced) {
    for (; i < end; i++) {
        const element& source = job.source_data[i];
        element& out = job.result_data[i];
        if (source.kind == SUBARRAY) {
            nestedvalue<R>(job, out, source, nesttop, mc, produced);
            continue;
        }
        if (!hasrule<R>(source.kind)) refusekind<R>(source.kind, mc, false);
        withkind<R>(source.kind, [&]<uint32_t K>() { guardedapply<R, K>(source, out, mc, produced); });
    }
}

// One slice [lo, end) of a job, on any thread. Nested values are placed
// above nesttop.
template <class R>
void monadic_slice(const coprocessor_record& job, uint32_t lo, uint32_t end, space* nesttop,
                   space** top, slice_progress& progress, int64_t* prng) {
    monadic_context mc{};
    mc.top = top;
    mc.instruction = job.instruction;
    mc.inplace = job.inplace;
    mc.prng = prng;
    mc.probable = job.combined & ISPROBABLE;
    mc.tolerance = job.tolerance;
    uint32_t i = lo;
    uint32_t produced = 0;
    try {
        bool general = job.loop == MONADIC_GENERAL;
        uint32_t kind = lo < end ? job.source_data[lo].kind : 0;  // before it is overwritten
        if (lo < end && !general && !hasrule<R>(kind)) refusekind<R>(kind, mc, true);
        while (i < end) {
            uint32_t stop = chunkend(i, end);
            if (general)
                generalloop<R>(job, i, stop, nesttop, mc, produced);
            else
                withkind<R>(kind, [&]<uint32_t K>() { kindloop<R, K>(job, i, stop, mc, produced); });
            pollslice();
        }
    } catch (...) {
        progress = {i, produced, mc.flops, 0};
        throw;
    }
    progress = {end, produced, mc.flops, 0};
}

// ------------------------------------------------------------ main side
// The kind bits of the elements that the rule refuses by kind, those it
// judges one by one, and those on which its kernel can still fail.
template <class R> constexpr uint32_t refusedkinds() {
    uint32_t bits = HASFILE;
    for (uint32_t kind = ASCII; kind <= OCTONION; kind++)
        if (!hasrule<R>(kind)) bits |= kindbit(kind);
    return bits;
}

template <class R> constexpr uint32_t judgedkinds() {
    if constexpr (requires { R::judged; })
        return R::judged;
    else
        return 0;
}

template <class R> constexpr uint32_t falliblekinds() {
    uint32_t bits = STRUCTURED;  // a nested value, at any depth
    for (uint32_t kind = ASCII; kind <= OCTONION; kind++)
        if (hasrule<R>(kind) && !R::infallible(kind)) bits |= kindbit(kind);
    return bits;
}

// The message of the first element the loops would refuse, in their order;
// 0 when there is none. Nested values answer for themselves.
template <class R> int firstrefusal(const space& operand, bool homogeneous) {
    for (uint32_t i = 0; i < operand.elements; i++) {
        const element& e = operand.data_pointer[i];
        if (e.kind == SUBARRAY) continue;
        if (!hasrule<R>(e.kind)) return kindrefusal<R>(e.kind, homogeneous);
        if constexpr (requires { R::judge(e); })
            if (kindbit(e.kind) & R::judged)
                if (uint32_t verdict = R::judge(e)) return static_cast<int>(verdict);
    }
    return 0;
}

// Whether every octonion of the operand has a payload that nobody else
// holds: its results then take those over, and in place no payload is made.
inline bool payloadsunshared(const space& operand) {
    if (!(operand.flags & HASOCTONION)) return true;
    for (uint32_t i = 0; i < operand.elements; i++) {
        const element& e = operand.data_pointer[i];
        if (e.kind == OCTONION && blockcount(e.value.octonion) != 1) return false;
    }
    return true;
}

// After a failed slice the operand stays as it was on the stack: a new
// block goes; in its own block (only an interrupt stops such a call) the
// cells done hold their results, and its flags describe what it holds now.
inline void abandonmonadic(space* top, element* block, bool inplace, uint32_t from, uint32_t end) {
    if (inplace)
        recountkinds(top);
    else
        releasepartial(block, top->elements, from, end);
}

// ------------------------------------------------------ a plain scalar
// A simple scalar of a kind up to the quaternions goes the way the loop over
// one kind takes it, without a job or a slice: the same refusals in the same
// order, the same block for the result, the same step, and the same flags,
// counts and leftover.
template <class R> bool plainscalar(const space& operand) {
    constexpr uint32_t unusual = STRUCTURED | HASFILE | HASOCTONION | ISEMPTY | ISONEELEMENT;
    if (operand.rank != 0 || operand.elements != 1 || !(operand.flags & ISSCALAR) || (operand.flags & unusual))
        return false;
    // an interrupt noted stops the slice of the loop's road after its step
    return operand.data_pointer && roadkind(operand.data_pointer[0].kind) &&
           !signalnoted();
}

template <class R>
[[gnu::noinline]] void scalarroad(space* top, space* instruction, int copyflag, bool nested,
                                  int64_t* prng, double tolerance) {
    space* reported = top;
    const space entry = *top;
    element* source = entry.data_pointer;
    if (entry.flags & (refusedkinds<R>() | judgedkinds<R>()))
        if (int code = firstrefusal<R>(entry, true)) refuse(code, &reported, instruction);
    if (!hasrule<R>(source->kind)) refuse(kindrefusal<R>(source->kind, true), &reported, instruction);
    bool inplace = copyflag == 0 && !(entry.flags & falliblekinds<R>()) && blockcount(source) == 1;
    element* block = inplace ? source : newelementsraw(1);
    monadic_context mc{};
    mc.top = &reported;
    mc.instruction = instruction;
    mc.inplace = inplace;
    mc.tolerance = tolerance;
    mc.prng = prng;
    mc.probable = entry.flags & ISPROBABLE;
    uint32_t produced = 0;
    withkind<R>(source->kind, [&]<uint32_t K>() {
        if constexpr (R::infallible(K)) {
            produced = applyrule<R, K>(*source, *block, mc);
            return;
        }
        try {
            guardedapply<R, K>(*source, *block, mc, produced);
        } catch (...) {
            abandonmonadic(top, block, inplace, 0, 1);
            pollsignals();
            throw;
        }
    });
    top->flags = (entry.flags & ~RENEWEDBITS) | complexedrule(produced, 1);
    top->data_pointer = block;
    if (!inplace) {
        space old{};
        old.rank = entry.rank;
        old.flags = entry.flags;
        old.elements = entry.elements;
        old.data_pointer = source;
        dereferencepoint(&old);
    }
    countwork(nested, mc.flops, entry.elements);
}

// The entry of every caller outside the frame, on the interpreter thread.
template <class R>
void monadic_main(space* top, space* instruction, space* quads, int copy, int64_t* prng) {
    static_assert(monadictraits<R>());
    if constexpr (requires { R::stays(*top); })
        if (R::stays(*top)) return;  // before #CT is read
    double tolerance = tolerant<R>() ? repairedtolerance(quads) : 0.0;
    monadic_run<R>(top, instruction, quads, copy, prng, tolerance);
}

template <class R>
void monadic_run(space* top, space* instruction, space* quads, int copy, int64_t* prng,
                 double tolerance) {
    auto [nested, copyflag] = readcopy(copy);
    if (plainscalar<R>(*top)) return scalarroad<R>(top, instruction, copyflag, nested, prng, tolerance);
    uint32_t n = top->elements;
    bool parallel = !nested && handsoff(n);
    if (parallel) wait_for_coprocessors();  // the operand may be the pending result
    space* reported = top;
    if (top->rank < 0) refuse(994, &reported, instruction);  // a cell holds no elements
    if (n == 0 || !top->data_pointer) return;  // an empty operand stays as it is

    space entry = *top;
    bool homogeneous = !mixed(entry);
    if (entry.flags & (refusedkinds<R>() | judgedkinds<R>()))
        if (int code = firstrefusal<R>(entry, homogeneous)) refuse(code, &reported, instruction);
    bool inplace = copyflag == 0 && !(entry.flags & falliblekinds<R>()) &&
                   blockcount(entry.data_pointer) == 1 && payloadsunshared(entry);
    element* block = inplace ? entry.data_pointer : newelementsraw(n);

    coprocessor_record serial;
    coprocessor_record& job = parallel ? newjob() : serial;
    job.instruction = instruction;
    job.opcode = instruction->opcode;
    job.function = R::opcode;
    if constexpr (drawing<R>) {
        static_assert(Scalarfunctions[R::opcode].drawingworker == R::worker,
                      "the rule's worker half is the one the instruction list names");
        job.random = R::worker;
    } else {
        static_assert(Scalarfunctions[R::opcode].monadicworker == R::worker,
                      "the rule's worker half is the one the instruction list names");
        job.monadic = R::worker;
    }
    job.operand = top;
    job.copy = inplace ? 0 : 1;
    job.combined = entry.flags;
    job.loop = homogeneous ? MONADIC_HOMOGENEOUS : MONADIC_GENERAL;
    job.inplace = inplace;
    job.count = n;
    job.source_data = entry.data_pointer;
    job.result_data = block;
    job.quads = quads;
    job.tolerance = tolerance;
    uint32_t mainend = n;
    if (parallel) {
        if (!inplace) job.entry[0] = entry;
        postjob();
        mainend = slicestart(n, job.slots, 1, job.threshold);
    }

    slice_progress progress{};
    try {
        monadic_slice<R>(job, 0, mainend, top, &reported, progress, prng);
    } catch (...) {
        if (parallel) abandonjob();
        abandonmonadic(top, block, inplace, progress.position, mainend);
        pollsignals();  // a slice stopped for an interrupt
        throw;
    }

    top->flags = (entry.flags & ~RENEWEDBITS) | complexedrule(progress.produced, n);
    top->data_pointer = block;
    if (!inplace) {
        space old{};
        old.rank = entry.rank;
        old.flags = entry.flags;
        old.elements = n;
        old.data_pointer = entry.data_pointer;
        if (parallel)
            job.parked[0] = old;  // the workers still read its cells
        else
            dereferencepoint(&old);
    }
    countwork(nested, progress.flops, n);
}

// ---------------------------------------------------------- worker side
template <class R> void monadic_worker(space*, space*, space*, unsigned slot) {
    static_assert(!drawing<R>);
    workerslice(slot, [](auto&&... slice) { monadic_slice<R>(slice..., nullptr); });
}

// A drawing rule's worker half, with its slot's generator state.
template <class R> void monadic_worker(space*, space*, space*, unsigned slot, int64_t* prng) {
    static_assert(drawing<R>);
    workerslice(slot, [prng](auto&&... slice) { monadic_slice<R>(slice..., prng); });
}

// The instantiations a rule's unit makes once; its worker half links to
// them. A drawing rule's unit adds its worker half's generator argument:
// MONADIC_FRAME_INSTANCES(SomeRule, int64_t*).
#define MONADIC_FRAME_INSTANCES(RULE, ...)                                                   \
    template void monadic_main<RULE>(space*, space*, space*, int, int64_t*);                 \
    template void monadic_slice<RULE>(const coprocessor_record&, uint32_t, uint32_t, space*, \
                                      space**, slice_progress&, int64_t*);                   \
    template void monadic_worker<RULE>(space*, space*, space*, unsigned __VA_OPT__(, ) __VA_ARGS__)
