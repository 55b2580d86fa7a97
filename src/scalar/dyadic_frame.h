// The frame that every dyadic scalar function shares: conformability, the
// choice of the block that receives the result, scalar extension and
// one-element operands, the hand-off to the coprocessors, the element loops,
// nested pairs, the result's flags and the counters; the short road of two
// plain scalars, and the steps of a reduction's fold.
//
// A function supplies a rule: a struct of traits and element kernels.
//
//   struct SomeRule {
//       static constexpr uint16_t opcode;           // its instruction
//       static constexpr uint32_t refusal;          // flag bits refused with 17
//       static constexpr bool scalar_first;         // a nested pair of scalar extension
//                                                   // has the scalar's element as its left
//       static constexpr dyadic_worker_half worker; // its worker half (vec_...)
//       static constexpr bool infallible(uint32_t kl, uint32_t kr);  // pairs its kernel never
//                                                   // fails on: no refusal, no trap (the
//                                                   // payload of an octonion result is
//                                                   // the frame's)
//       template <uint32_t KL, uint32_t KR>         // writes kind and value of the result,
//       static uint32_t pair(const element& l, const element& r,   // and what of form and
//                            element& result, pair_context& pc);   // attributes it sets;
//                                                   // returns the result's kind bit
//       // Which pairs compute, either the element kinds (2 to 8) that do:
//       static constexpr bool accepts(uint32_t kind);
//       // or a verdict per pair and one for the single-kind operand:
//       static constexpr uint32_t verdict(uint32_t kl, uint32_t kr, pair_shape shape);
//       static constexpr uint32_t held(uint32_t kind, pair_shape shape);
//       // Optional hooks; a rule without them keeps the frame's own behaviour.
//       // A rule names those it has in its traits (TOLERANT, JUDGES,
//       // HELDBESIDE, SCALARVERDICT, VALIDATED, PROBABLE):
//       static constexpr uint32_t traits;
//       static constexpr uint32_t held(uint32_t kind, uint32_t other, pair_shape shape);
//                                                   // held() beside the first kind of the
//                                                   // other operand
//       static uint32_t scalarverdict(const element& scalar, pair_shape shape);
//                                                   // the scalar of scalar extension judged
//                                                   // by its value, before any other verdict
//       static constexpr bool validated(uint32_t kl, uint32_t kr, bool rightscalar);
//                                                   // pairs that cannot fail once
//                                                   // scalarverdict() let the scalar pass
//       static uint32_t judge(const element& l, const element& r, pair_shape shape);
//                                                   // verdict() by the elements' values, in
//                                                   // the loops that judge each pair
//       static uint32_t probable(const dyadic_plan& plan);  // the result's ISPROBABLE
//       static constexpr bool tolerant;             // it reads pc.tolerance (default false;
//                                                   // the others get 0)
//   };
//
// Verdicts. verdict() gives COMPUTE, NESTED or the number of the message
// that refuses the pair. The frame asks it before anything is written or
// handed off: once in the homogeneous loops; in the others for each pair of
// the kinds that the operands' flags name, and when one of those is refused
// at each element, so that the first refused pair is found and no refused
// pair reaches a loop. held() judges the scalar of the general extension
// loop and the operand that is not mixed in the loops where the other one
// is, also first (COMPUTE lets it pass). Where both kinds of a pair
// are wrong, the message is that of the side examined first: the array
// element in scalar extension, R in the same-rank loops. Whether a pair
// computes may not depend on the shape, only the message that refuses it;
// the kind dispatch instantiates pair<KL, KR> only for pairs that compute.
// With accepts() the frame's own verdicts hold: subarrays go to nested
// pairs in the general loops and are refused in the homogeneous ones (991
// in scalar extension, 162 in the same-rank loop), other kinds not
// accepted give 162, and a unicode scalar of the general extension loop 994.
// A rule whose scalar can be wrong by its value (not only by its kind) has
// scalarverdict() judge it once, first of all; the pairs validated() names
// then take the fast road of the homogeneous extension loop, though pair()
// may still refuse other pairs of that kind by their values.
//
// Failures: a call whose pairs can fail once judged (a rule's own refusal
// of a value, a nested pair, an octonion result with no payload of the
// receiving block's to take over) writes a new block, so that after any
// failure both operands are as they were, on the serial road and split
// alike.
//
// The pair context gives the rule the loop, the orientation (which side is
// the scalar) and the comparison tolerance, read once on the main side and
// carried to the workers and to nested calls.
//
// Form and attributes: the result cell starts as the element of the same
// index of the array side (scalar extension) or of R (same rank), less
// NAMED and SILENT, with everything else zero; pair() overwrites what it
// sets. An integer result keeps the boolean form only as 0 or 1, and the
// binary form only when it is not negative. In place and in a new block
// thus give the same value.
//
// Structure: a result that holds subarrays is STRUCTURED and one deeper
// than the deepest, but for the enclosed scalar of a vector literal, which
// stays at depth 0; one that holds none is simple. A plain scalar beside an
// enclosed one takes the enclosed one's structure; two enclosed ones give
// the same structure in either order. An empty subarray beside a plain
// element gives that element, or stays beside a hidden constant.
//
// Flops: pair() adds its weights to pc.flops, never to a shared record;
// the frame counts them on the record of the thread that did the work.
//
// Its unit instantiates dyadic_main, dyadic_fold and dyadic_slice; its worker
// half calls dyadic_worker, which runs the very same dyadic_slice over the
// worker's slice, so that a split job computes what the serial one does.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "frame_common.h"
#include "tavrin/symtab.h"

// The element loops. A homogeneous loop reads the operands' kinds once, from
// their first elements; the others read each element's kind.
enum : uint32_t {
    EXTENSION_HOMOGENEOUS,
    EXTENSION_GENERAL,
    SAMERANK_HOMOGENEOUS,
    SAMERANK_RIGHT_MIXED,  // only the right operand is mixed
    SAMERANK_LEFT_MIXED,   // only the left operand is mixed
    SAMERANK_GENERAL,
};

// Which operand is the scalar; two scalars count as a right scalar.
enum : uint32_t { PAIR_SAMERANK, PAIR_RIGHTSCALAR, PAIR_LEFTSCALAR };

struct pair_shape {
    uint32_t loop;
    uint32_t orientation;
};

// The verdicts on a pair besides a message number.
constexpr uint32_t COMPUTE = 0, NESTED = 1;

// What the kernels of one slice share with the frame.
struct pair_context {
    space** top;         // for reports; none on a worker
    space* instruction;
    bool inplace;        // the result overwrites an operand's elements
    bool reuse;          // an octonion payload nobody else holds may take the result
    bool right_leads;    // same-rank result in the right operand's block
    bool chained;        // a fold's step whose scalar, R, is what the last step made
    pair_shape shape;
    double tolerance;    // the comparison tolerance of the operation
    double flops;
    uint32_t deepest;    // the depth of the deepest subarray written
    double octonion[8];  // the parts of an octonion result, placed by pairstep()
};

template <class R> void dyadic_main(space** top, space* instruction, space* quads, int copy);
template <class R>
void dyadic_call(space** top, space* instruction, space* quads, int copy, double tolerance);
template <class R>
void dyadic_slice(const coprocessor_record& job, uint32_t lo, uint32_t end, space* nesttop,
                  space** top, slice_progress& progress);

// --------------------------------------------------------------- verdicts
template <class R> constexpr bool accepted(uint32_t kind) {
    return kind >= ASCII && kind <= OCTONION && R::accepts(kind);
}

// The frame's own verdicts for a rule that gives accepts().
template <class R> constexpr uint32_t kindverdict(uint32_t kind, pair_shape shape) {
    if (kind == SUBARRAY)
        return shape.loop == EXTENSION_HOMOGENEOUS ? 991 : shape.loop == SAMERANK_HOMOGENEOUS ? 162 : NESTED;
    return accepted<R>(kind) ? COMPUTE : 162;
}

template <class R> constexpr uint32_t verdictof(uint32_t kl, uint32_t kr, pair_shape shape) {
    if constexpr (requires { R::verdict(kl, kr, shape); }) {
        return R::verdict(kl, kr, shape);
    } else {
        bool leftfirst = shape.orientation == PAIR_RIGHTSCALAR;  // L is the array side
        uint32_t first = kindverdict<R>(leftfirst ? kl : kr, shape);
        uint32_t second = kindverdict<R>(leftfirst ? kr : kl, shape);
        if (first > NESTED) return first;
        if (second > NESTED) return second;
        return first | second;
    }
}

template <class R> constexpr uint32_t heldverdict(uint32_t kind, uint32_t other, pair_shape shape) {
    if constexpr (requires { R::held(kind, other, shape); }) {
        return R::held(kind, other, shape);
    } else if constexpr (requires { R::held(kind, shape); }) {
        return R::held(kind, shape);
    } else {
        if (shape.loop == EXTENSION_GENERAL && kind == UNICODE) return 994;
        uint32_t verdict = kindverdict<R>(kind, shape);
        return verdict == NESTED ? COMPUTE : verdict;
    }
}

// Whether pair<KL, KR> computes in some loop.
template <class R> constexpr bool computes(uint32_t kl, uint32_t kr) {
    constexpr pair_shape shapes[] = {
        {EXTENSION_HOMOGENEOUS, PAIR_RIGHTSCALAR}, {EXTENSION_HOMOGENEOUS, PAIR_LEFTSCALAR},
        {EXTENSION_GENERAL, PAIR_RIGHTSCALAR},     {EXTENSION_GENERAL, PAIR_LEFTSCALAR},
        {SAMERANK_HOMOGENEOUS, PAIR_SAMERANK},     {SAMERANK_RIGHT_MIXED, PAIR_SAMERANK},
        {SAMERANK_LEFT_MIXED, PAIR_SAMERANK},      {SAMERANK_GENERAL, PAIR_SAMERANK}};
    for (pair_shape shape : shapes)
        if (verdictof<R>(kl, kr, shape) == COMPUTE) return true;
    return false;
}

// ---------------------------------------------------------- kind dispatch
// The one choice of a typed body for two element kinds: calls
// body.operator()<KL, KR>() for kinds of a rule's pairs (ASCII to OCTONION)
// that admits(KL, KR) lets through, and gives what it gives; for any other
// pair it gives a value-initialised result (the body names its result
// type). No pair that admits() refuses is instantiated.
template <class F> using kindsresult = decltype(std::declval<F&>().template operator()<ASCII, ASCII>());

template <auto ADMITS> constexpr bool admitsleft(uint32_t kl) {
    for (uint32_t kr = ASCII; kr <= OCTONION; kr++)
        if (ADMITS(kl, kr)) return true;
    return false;
}

template <auto ADMITS, uint32_t KL, class F> constexpr kindsresult<F> withright(uint32_t kr, F& body) {
    switch (kr) {
#define RIGHTKIND(K) \
    case K:          \
        if constexpr (ADMITS(KL, K)) return body.template operator()<KL, K>(); \
        break;
        RIGHTKIND(ASCII)
        RIGHTKIND(UNICODE)
        RIGHTKIND(INTEGER)
        RIGHTKIND(REAL)
        RIGHTKIND(COMPLEX)
        RIGHTKIND(QUATERNION)
        RIGHTKIND(OCTONION)
#undef RIGHTKIND
    }
    return kindsresult<F>();
}

template <auto ADMITS, class F> constexpr kindsresult<F> withkinds(uint32_t kl, uint32_t kr, F&& body) {
    switch (kl) {
#define LEFTKIND(K) \
    case K:         \
        if constexpr (admitsleft<ADMITS>(K)) return withright<ADMITS, K>(kr, body); \
        break;
        LEFTKIND(ASCII)
        LEFTKIND(UNICODE)
        LEFTKIND(INTEGER)
        LEFTKIND(REAL)
        LEFTKIND(COMPLEX)
        LEFTKIND(QUATERNION)
        LEFTKIND(OCTONION)
#undef LEFTKIND
    }
    return kindsresult<F>();
}

// ------------------------------------------------------- writing results
// Writes a result element that holds references of its own (the holder of
// a nested result, an element kept whole) over the one the block holds. In
// an operand's own block the old element's blocks are let go once the new
// element is in place.
inline void put(element& out, const element& value, pair_context& pc) {
    if (!pc.inplace) {
        out = value;
        return;
    }
    element old = out;
    out = value;
    if (ownsblocks(old)) dereferencedataelems(&old, 1);
}

// Lets go of what an overwritten cell owned. The fields of the old cell
// come one by one, so that the loops need not keep a copy of it in memory.
[[gnu::noinline]] inline void letgocell(uint32_t kind, uint16_t attributes, char* name,
                                        double* pointer, const element& result) {
    if (kind == OCTONION && result.kind == OCTONION && pointer == result.value.octonion) {
        drop(name);  // the payload lives on in the result
        return;
    }
    element old{};
    old.kind = kind;
    old.attributes = attributes;
    old.name = name;
    old.value.octonion = pointer;  // a holder lies in the same place
    dereferencedataelems(&old, 1);
}

// A result cell before the rule writes it: cleared, with the form and
// attributes of `seed`, less NAMED and SILENT. The fields go straight into
// the cell: a cell built aside and copied in stalls on every element.
inline void seed(element& out, const element& seed) {
    uint16_t form = seed.form, attributes = keptattributes(seed);
    out = element{};
    out.form = form;
    out.attributes = attributes;
}

// Forms an integer result cannot keep.
inline void integerform(element& out) {
    bool boolean = out.form == FORM_BOOLEAN && (out.value.integer < 0 || out.value.integer > 1);
    if (boolean || (out.form == FORM_BINARY && out.value.integer < 0)) out.form = FORM_NUMBER;
}

// The name of an overwritten cell, when it owns one.
[[gnu::noinline]] inline void letgoname(char* name) { drop(name); }

// Whether the ownership rule reads elements of the two kinds alike; it asks
// nothing but the kind and NAMED.
constexpr bool sameownership(uint32_t kl, uint32_t kr) {
    element plain{}, named{};
    named.attributes = NAMED;
    return ownsblocks(kl, plain) == ownsblocks(kr, plain) && ownsblocks(kl, named) == ownsblocks(kr, named);
}

template <uint32_t KL, uint32_t KR> inline bool oldowns(const element& old) {
    if constexpr (sameownership(KL, KR)) return ownsblocks(KL, old);
    else return old.kind == KL ? ownsblocks(KL, old) : ownsblocks(KR, old);
}

// A pair of plain elements: the rule writes straight into the result cell,
// seeded from `first`, reading copies of the two elements, since in place
// the cell is one of them; `old` is the copy of that one, which tells what
// the cell held. That cell is of kind KL or KR. Of plain kinds it owns its
// name alone, which no rule reads: a step that cannot fail lets it go first,
// so that nothing of the old cell is kept across the rule; one that can
// lets it go only once the result is in place.
template <class R, uint32_t KL, uint32_t KR>
[[gnu::always_inline]] inline uint32_t pairstep(const element& l, const element& r,
                                                const element& first, element& out,
                                                const element& old, pair_context& pc) {
    constexpr bool plain = KL != SUBARRAY && KL != OCTONION && KR != SUBARRAY && KR != OCTONION;
    constexpr bool namefirst = plain && R::infallible(KL, KR);
    if constexpr (namefirst) {
        bool owns = oldowns<KL, KR>(old);
        if (pc.inplace && owns) [[unlikely]] letgoname(old.name);
    }
    seed(out, first);
    uint32_t kind = R::template pair<KL, KR>(l, r, out, pc);
    if (kind == HASINTEGER) integerform(out);
    if (kind == HASOCTONION) [[unlikely]] {
        double parts[8];
        std::memcpy(parts, pc.octonion, sizeof parts);
        out.value.octonion = octonionpayload(old, pc.reuse, parts);
    }
    if constexpr (!namefirst)
        if (pc.inplace && oldowns<KL, KR>(old)) [[unlikely]]
            letgocell(old.kind, old.attributes, old.name, old.value.octonion, out);
    return kind;
}

// A step that may fail puts the cell back from its copy. The cell held the
// right element when oldright; the seed is the right one when seedright.
template <class R, uint32_t KL, uint32_t KR>
void guardedstep(const element& first, const element& second, element& out, bool oldright,
                 bool seedright, pair_context& pc, uint32_t& produced) {
    const element l = first, r = second;
    try {
        produced |= pairstep<R, KL, KR>(l, r, seedright ? r : l, out, oldright ? r : l, pc);
    } catch (...) {
        if (pc.inplace) out = oldright ? r : l;
        throw;
    }
}

// ---------------------------------------------------------- nested pairs
// A plain element meeting a subarray becomes a scratch scalar in the slot's
// permanent block: nothing can reuse or free that block, so the copied
// element's name and payload stay the operand's.
inline void pushoperand(space* place, const element& e, const coprocessor_record& job) {
    if (e.kind == SUBARRAY) {
        *place = *e.value.subarray;
        referencepoint(place);
        return;
    }
    element* cell = scalaricus[thisslot];
    *cell = e;
    *place = space{};
    place->rank = 0;
    place->flags = job.scratch_flags;
    place->elements = 1;
    place->data_pointer = cell;
}

// A subarray written into the result may be its deepest.
inline void deepen(pair_context& pc, const space& held) {
    pc.deepest = std::max(pc.deepest, static_cast<uint32_t>(std::max(levels(held), 0)));
}

inline bool emptysubarray(const element& e) {
    return e.kind == SUBARRAY && (e.value.subarray->flags & ISEMPTY);
}

// An empty subarray beside a plain element gives that element itself, as an
// empty operand gives the other operand; beside the hidden constant of a
// word written with one operand it stays, as under a monadic function.
// Whether the pair was one of these; a pair of two subarrays is the nested
// call's.
inline bool emptypair(const element& first, const element& second, element& out,
                      pair_context& pc, uint32_t& produced) {
    bool emptyfirst = emptysubarray(first);
    if (emptyfirst == emptysubarray(second)) return false;
    const element& empty = emptyfirst ? first : second;
    const element& other = emptyfirst ? second : first;
    if (other.kind == SUBARRAY) return false;
    element kept = hiddenconstant(other) ? empty : other;
    referencedataelems(&kept, 1);
    put(out, kept, pc);
    produced |= contentflags(&kept, 1);
    if (kept.kind == SUBARRAY) deepen(pc, *kept.value.subarray);
    return true;
}

template <class R>
void nestedpair(const coprocessor_record& job, const element& first, const element& second,
                element& out, space* nesttop, pair_context& pc, uint32_t& produced) {
    if (emptypair(first, second, out, pc, produced)) return;
    space* left = nesttop + 1;
    space* right = nesttop + 2;
    pushoperand(left, first, job);
    pushoperand(right, second, job);
    space* top = right;
    nesting++;
    try {
        dyadic_call<R>(&top, pc.instruction, job.quads, static_cast<int>(job.copy & 0xFF) - 2,
                       pc.tolerance);
    } catch (...) {  // the nested call left both operands valid
        nesting--;
        dereferencepoint(right);
        dereferencepoint(left);
        throw;
    }
    nesting--;
    space* holder = holderfor(*left);
    deepen(pc, *left);
    element value{};
    value.kind = SUBARRAY;
    value.value.subarray = holder;
    put(out, value, pc);
    produced |= STRUCTURED;
}

// ------------------------------------------------------------ the loops
template <class R> constexpr bool prevalidated(uint32_t kl, uint32_t kr, bool rightscalar) {
    if constexpr (requires { R::validated(kl, kr, rightscalar); })
        return R::validated(kl, kr, rightscalar);
    else
        return false;
}

// Whether the kernel can fail on a pair of the homogeneous extension loop
// once the checks have passed.
template <class R> constexpr bool kernelfails(uint32_t kl, uint32_t kr, bool rightscalar) {
    return !(R::infallible(kl, kr) || prevalidated<R>(kl, kr, rightscalar));
}

// Only a pair with an octonion can make an octonion result, whose payload
// may have to be made.
constexpr bool octonionpair(uint32_t kl, uint32_t kr) { return kl == OCTONION || kr == OCTONION; }

// A homogeneous loop over pairs that cannot fail keeps its position, kinds
// and flops in locals, which the compiler holds in registers; one over
// pairs that can fail tracks them where the slice's handler finds them.
template <class R, uint32_t KA, uint32_t KS, bool RIGHTSCALAR>
[[gnu::noinline]] void extensionloop(const coprocessor_record& job, uint32_t& i, uint32_t end,
                                     pair_context& pc, uint32_t& produced) {
    constexpr uint32_t KL = RIGHTSCALAR ? KA : KS, KR = RIGHTSCALAR ? KS : KA;
    const element scalar = job.scalar_data[0];
    const element* array = job.source_data;
    element* result = job.result_data;
    bool oldscalar = result == job.scalar_data;  // two scalars, in the right one's block
    if (kernelfails<R>(KL, KR, RIGHTSCALAR) || octonionpair(KL, KR) || oldscalar) {
        bool oldright = oldscalar == RIGHTSCALAR;
        for (; i < end; i++) {
            if constexpr (RIGHTSCALAR)
                guardedstep<R, KL, KR>(array[i], scalar, result[i], oldright, false, pc, produced);
            else
                guardedstep<R, KL, KR>(scalar, array[i], result[i], oldright, true, pc, produced);
        }
        return;
    }
    pair_context local = pc;
    uint32_t kinds = 0;
    for (uint32_t k = i; k < end; k++) {
        const element item = array[k];
        if constexpr (RIGHTSCALAR)
            kinds |= pairstep<R, KL, KR>(item, scalar, item, result[k], item, local);
        else
            kinds |= pairstep<R, KL, KR>(scalar, item, item, result[k], item, local);
    }
    i = end, produced |= kinds, pc.flops = local.flops;
}

template <class R, uint32_t KL, uint32_t KR>
[[gnu::noinline]] void samerankloop(const coprocessor_record& job, uint32_t& i, uint32_t end,
                                    pair_context& pc, uint32_t& produced) {
    const element* left = job.scalar_data;
    const element* right = job.source_data;
    element* result = job.result_data;
    bool oldright = result == right;
    if constexpr (!R::infallible(KL, KR) || octonionpair(KL, KR)) {
        for (; i < end; i++)
            guardedstep<R, KL, KR>(left[i], right[i], result[i], oldright, true, pc, produced);
    } else {
        pair_context local = pc;
        uint32_t kinds = 0;
        // inlined, or the locals it shares would live in memory
        auto loop = [&]<bool OLDRIGHT>() __attribute__((always_inline)) {
            for (uint32_t k = i; k < end; k++) {
                const element l = left[k], r = right[k];
                kinds |= pairstep<R, KL, KR>(l, r, r, result[k], OLDRIGHT ? r : l, local);
            }
        };
        if (oldright)
            loop.template operator()<true>();
        else
            loop.template operator()<false>();
        i = end, produced |= kinds, pc.flops = local.flops;
    }
}

template <class R>
void plainpair(const element& l, const element& r, element& out, bool oldright, bool seedright,
               pair_context& pc, uint32_t& produced) {
    withkinds<computes<R>>(l.kind, r.kind, [&]<uint32_t KL, uint32_t KR>() -> uint32_t {
        guardedstep<R, KL, KR>(l, r, out, oldright, seedright, pc, produced);
        return 0;
    });
}

// The verdict on a pair of a general loop, at its element.
template <class R> uint32_t pairverdict(const element& l, const element& r, pair_shape shape) {
    if constexpr (requires { R::judge(l, r, shape); })
        return R::judge(l, r, shape);
    else
        return verdictof<R>(l.kind, r.kind, shape);
}

template <class R> uint32_t judged(const element& l, const element& r, pair_context& pc) {
    uint32_t verdict = pairverdict<R>(l, r, pc.shape);
    if (verdict > NESTED) refuse(static_cast<int>(verdict), pc.top, pc.instruction);
    return verdict;
}

template <class R>
void extensiongeneral(const coprocessor_record& job, uint32_t& i, uint32_t end, space* nesttop,
                      pair_context& pc, uint32_t& produced) {
    const element scalar = job.scalar_data[0];
    bool rightscalar = job.scalar_side;
    bool oldright = job.result_data == job.scalar_data ? rightscalar : !rightscalar;
    for (; i < end; i++) {
        const element& item = job.source_data[i];
        const element& l = rightscalar ? item : scalar;
        const element& r = rightscalar ? scalar : item;
        if (judged<R>(l, r, pc) == NESTED) {
            if (R::scalar_first)
                nestedpair<R>(job, scalar, item, job.result_data[i], nesttop, pc, produced);
            else
                nestedpair<R>(job, l, r, job.result_data[i], nesttop, pc, produced);
        } else {
            plainpair<R>(l, r, job.result_data[i], oldright, !rightscalar, pc, produced);
        }
    }
}

template <class R>
void samerankgeneral(const coprocessor_record& job, uint32_t& i, uint32_t end, space* nesttop,
                     pair_context& pc, uint32_t& produced) {
    bool oldright = job.result_data == job.source_data;
    for (; i < end; i++) {
        const element& l = job.scalar_data[i];
        const element& r = job.source_data[i];
        if (judged<R>(l, r, pc) == NESTED)
            nestedpair<R>(job, l, r, job.result_data[i], nesttop, pc, produced);
        else
            plainpair<R>(l, r, job.result_data[i], oldright, true, pc, produced);
    }
}

template <class R>
void dyadic_chunk(const coprocessor_record& job, uint32_t& i, uint32_t end, space* nesttop,
                  pair_context& pc, uint32_t& produced) {
    switch (job.loop) {
    case EXTENSION_HOMOGENEOUS:
        // the kinds go to withkinds as L and R: a rule's pairs need not be symmetric
        if (job.scalar_side)
            withkinds<computes<R>>(job.source_kind, job.scalar_kind, [&]<uint32_t KL, uint32_t KR>() -> uint32_t {
                extensionloop<R, KL, KR, true>(job, i, end, pc, produced);
                return 0;
            });
        else
            withkinds<computes<R>>(job.scalar_kind, job.source_kind, [&]<uint32_t KL, uint32_t KR>() -> uint32_t {
                extensionloop<R, KR, KL, false>(job, i, end, pc, produced);
                return 0;
            });
        break;
    case SAMERANK_HOMOGENEOUS:
        withkinds<computes<R>>(job.scalar_kind, job.source_kind, [&]<uint32_t KL, uint32_t KR>() -> uint32_t {
            samerankloop<R, KL, KR>(job, i, end, pc, produced);
            return 0;
        });
        break;
    case EXTENSION_GENERAL:
        extensiongeneral<R>(job, i, end, nesttop, pc, produced);
        break;
    default:
        samerankgeneral<R>(job, i, end, nesttop, pc, produced);
    }
}

// One slice [lo, end) of a job, on any thread. Nested pairs are pushed
// above nesttop.
template <class R>
void dyadic_slice(const coprocessor_record& job, uint32_t lo, uint32_t end, space* nesttop,
                  space** top, slice_progress& progress) {
    pair_context pc{};
    pc.top = top;
    pc.instruction = job.instruction;
    pc.inplace = job.inplace;
    pc.reuse = job.inplace && job.copy == 0;
    bool extension = job.loop < SAMERANK_HOMOGENEOUS;
    pc.right_leads = !extension && job.scalar_side;
    pc.shape.loop = job.loop;
    pc.shape.orientation = !extension ? PAIR_SAMERANK : job.scalar_side ? PAIR_RIGHTSCALAR : PAIR_LEFTSCALAR;
    pc.tolerance = job.tolerance;
    uint32_t i = lo;
    uint32_t produced = 0;
    try {
        while (i < end) {
            uint32_t stop = chunkend(i, end);
            dyadic_chunk<R>(job, i, stop, nesttop, pc, produced);
            pollslice();
        }
    } catch (...) {
        progress = {i, produced, pc.flops, pc.deepest};
        throw;
    }
    progress = {end, produced, pc.flops, pc.deepest};
}

// ------------------------------------------------------ the storage plan
// Everything the call decides before it changes anything: the case, the
// block that receives the result, the loop, the result's descriptor, and
// what each operand still holds that the result does not take over.
struct dyadic_plan {
    uint32_t combined;
    bool extension;
    bool scalar_side;  // extension: R is the scalar; same rank: the result is in R's block
    uint32_t n;
    int copy;  // after the storage choice
    element* block;
    bool fresh;
    uint32_t loop;
    uint32_t scalar_kind, source_kind;
    uint32_t kinds[2];  // the element kinds that L and R may hold, one bit per kind
    element* scalar_data;
    element* source_data;
    uint32_t scratch_flags;
    space result;       // the result descriptor, flags and data still to set
    bool literal;       // it is an enclosed scalar as a vector literal writes one
    space leftover[2];  // of the left and the right operand
};

inline pair_shape shapeof(const dyadic_plan& plan) {
    if (!plan.extension) return {plan.loop, PAIR_SAMERANK};
    return {plan.loop, plan.scalar_side ? uint32_t{PAIR_RIGHTSCALAR} : uint32_t{PAIR_LEFTSCALAR}};
}

// Whether test(kl, kr) holds for a pair of the kinds the operands may hold.
template <class F> bool anypair(const dyadic_plan& plan, F test) {
    for (uint32_t left = plan.kinds[0]; left; left &= left - 1)
        for (uint32_t right = plan.kinds[1]; right; right &= right - 1)
            if (test(static_cast<uint32_t>(__builtin_ctz(left)), static_cast<uint32_t>(__builtin_ctz(right))))
                return true;
    return false;
}

// The verdict on the first refused pair of a general loop, in the loop's
// order; COMPUTE when there is none.
template <class R> uint32_t firstrefused(const dyadic_plan& plan) {
    pair_shape shape = shapeof(plan);
    bool rightscalar = plan.extension && plan.scalar_side;
    for (uint32_t i = 0; i < plan.n; i++) {
        const element& item = plan.source_data[i];
        const element& other = plan.scalar_data[plan.extension ? 0 : i];
        uint32_t verdict = rightscalar ? pairverdict<R>(item, other, shape) : pairverdict<R>(other, item, shape);
        if (verdict > NESTED) return verdict;
    }
    return COMPUTE;
}

// The verdicts that come before anything is written: on the one pair of a
// homogeneous loop, on the scalar of the general extension loop, on the
// operand that is not mixed beside one that is, and on every pair of a
// general loop whose kinds may meet a refusal.
template <class R>
void checkkinds(const dyadic_plan& plan, space** top, space* instruction) {
    uint32_t first = plan.scalar_kind, second = plan.source_kind;
    pair_shape shape = shapeof(plan);
    bool rightscalar = shape.orientation == PAIR_RIGHTSCALAR;
    uint32_t verdict = COMPUTE;
    if constexpr (requires { R::scalarverdict(plan.scalar_data[0], shape); }) {
        if (plan.extension) verdict = R::scalarverdict(plan.scalar_data[0], shape);
        if (verdict != COMPUTE) refuse(static_cast<int>(verdict), top, instruction);
    }
    switch (plan.loop) {
    case EXTENSION_HOMOGENEOUS:
    case SAMERANK_HOMOGENEOUS:
        verdict = rightscalar ? verdictof<R>(second, first, shape) : verdictof<R>(first, second, shape);
        if (verdict == NESTED) verdict = 991;
        if (verdict != COMPUTE) refuse(static_cast<int>(verdict), top, instruction);
        return;
    case EXTENSION_GENERAL:
    case SAMERANK_RIGHT_MIXED:
        verdict = heldverdict<R>(first, second, shape);
        break;
    case SAMERANK_LEFT_MIXED:
        verdict = heldverdict<R>(second, first, shape);
        break;
    }
    if (verdict != COMPUTE) refuse(static_cast<int>(verdict), top, instruction);
    bool judging = requires(const element& e) { R::judge(e, e, shape); };
    if (judging || anypair(plan, [&](uint32_t kl, uint32_t kr) { return verdictof<R>(kl, kr, shape) > NESTED; }))
        verdict = firstrefused<R>(plan);
    if (verdict != COMPUTE) refuse(static_cast<int>(verdict), top, instruction);
}

// Whether a pair the checks let pass can still fail in its kernel or in a
// nested call: then the result goes into a new block, which a failure lets
// go with the operands untouched.
template <class R> bool mayfail(const dyadic_plan& plan) {
    if (plan.combined & STRUCTURED) return true;  // a nested pair, at any depth
    bool rightscalar = plan.extension && plan.scalar_side;
    uint32_t kl = rightscalar ? plan.source_kind : plan.scalar_kind;
    uint32_t kr = rightscalar ? plan.scalar_kind : plan.source_kind;
    switch (plan.loop) {
    case EXTENSION_HOMOGENEOUS:
        return kernelfails<R>(kl, kr, rightscalar);
    case SAMERANK_HOMOGENEOUS:
        return !R::infallible(kl, kr);
    default:
        pair_shape shape = shapeof(plan);
        return anypair(plan, [&](uint32_t l, uint32_t r) {
            return verdictof<R>(l, r, shape) == COMPUTE && !R::infallible(l, r);
        });
    }
}

// Whether an in-place call makes no octonion payload: wherever a pair holds
// an octonion, the cell it overwrites holds one that nobody else holds.
inline bool payloadsinplace(const dyadic_plan& plan, const element* block) {
    if (!((plan.kinds[0] | plan.kinds[1]) & (1u << OCTONION))) return true;
    for (uint32_t i = 0; i < plan.n; i++) {
        const element& item = plan.source_data[i];
        const element& other = plan.scalar_data[plan.extension ? 0 : i];
        if (!octonionpair(item.kind, other.kind)) continue;
        if (block[i].kind != OCTONION || blockcount(block[i].value.octonion) != 1) return false;
    }
    return true;
}

// The data the loops read: `first` is the scalar (extension) or the left
// operand, `second` the array or the right operand.
inline void plandata(dyadic_plan& plan, const space& first, const space& second) {
    plan.n = second.elements;
    plan.scalar_data = first.data_pointer;
    plan.source_data = second.data_pointer;
    plan.scalar_kind = first.data_pointer[0].kind;
    plan.source_kind = second.data_pointer[0].kind;
    plan.scratch_flags = ISSCALAR | (second.flags & (HASFILE | KINDBITS));
}

// What each operand keeps: the result takes over the shape block of
// shapeowner and, when there is an owner, its data block.
inline void planleftovers(dyadic_plan& plan, space* left, space* right, space* shapeowner,
                          space* owner) {
    plan.leftover[0] = *left;
    plan.leftover[1] = *right;
    plan.leftover[shapeowner == right].shape_pointer = nullptr;
    if (owner) {
        plan.block = owner->data_pointer;
        plan.leftover[owner == right].data_pointer = nullptr;
    }
}

// Which of two scalars gives the result its structure, whichever side it
// stands on: an enclosed one beside a plain one; of two enclosed ones the
// one of the larger rank (an atom), then the one whose depth counts its
// subarray over the literal's. Otherwise the left one does.
inline bool rightstructure(const space& left, const space& right) {
    if (!(right.flags & STRUCTURED) || !(left.flags & ISSCALAR)) return false;
    if (!(left.flags & STRUCTURED)) return true;
    if (right.rank != left.rank) return right.rank > left.rank;
    return literalscalar(left) && !literalscalar(right);
}

// Scalar extension: R is the scalar side when it is scalar-like. Gives the
// operand whose shape block the result takes.
inline space* planextension(dyadic_plan& plan, space* left, space* right) {
    bool rightscalar = right->flags & SCALARLIKE;
    space* scalar = rightscalar ? right : left;
    space* array = rightscalar ? left : right;
    plan.extension = true;
    plan.scalar_side = rightscalar;
    plandata(plan, *scalar, *array);
    plan.loop = mixed(*left) || mixed(*right) ? EXTENSION_GENERAL : EXTENSION_HOMOGENEOUS;
    plan.kinds[rightscalar] = plan.scalar_kind < 32 ? 1u << plan.scalar_kind : 0;  // no such kind: held() refuses it
    plan.kinds[!rightscalar] = flaggedkinds(array->flags);

    plan.result = *array;
    plan.literal = literalscalar(*array);
    if (rightscalar && (right->flags & ISONEELEMENT) && (left->flags & ISSCALAR)) {
        // a scalar and a one-element array give a one-element vector
        plan.result.shape_pointer = right->shape_pointer;
        plan.result.flags = (plan.result.flags & ~ISSCALAR) | ISONEELEMENT | ISVECTOR;
        plan.result.depth = 1;
        plan.result.rank = 1;
        plan.literal = false;
        return right;
    }
    if (rightscalar && rightstructure(*left, *right)) {
        plan.result.shape_pointer = right->shape_pointer;
        plan.result.rank = right->rank;
        plan.literal = literalscalar(*right);
        return right;
    }
    return array;
}

// Whose block takes the result of scalar extension, if any.
inline space* extensionowner(const dyadic_plan& plan, space* left, space* right, int copy) {
    space* array = plan.scalar_side ? left : right;
    if (copy == 1) return nullptr;
    if (plan.scalar_side && (left->flags & SCALARLIKE) && blockcount(right->data_pointer) == 1)
        return right;
    return blockcount(array->data_pointer) == 1 ? array : nullptr;
}

// Same rank: the shapes must agree; the result descriptor is R's.
inline void plansamerank(dyadic_plan& plan, space* left, space* right, space** top,
                         space* instruction) {
    for (int32_t axis = left->rank - 1; axis >= 0; axis--)
        if (left->shape_pointer[axis].value.integer != right->shape_pointer[axis].value.integer)
            refuse(17, top, instruction);
    plan.extension = false;
    plandata(plan, *left, *right);
    bool leftmixed = mixed(*left), rightmixed = mixed(*right);
    plan.loop = leftmixed && rightmixed ? SAMERANK_GENERAL
                : rightmixed            ? SAMERANK_RIGHT_MIXED
                : leftmixed             ? SAMERANK_LEFT_MIXED
                                        : SAMERANK_HOMOGENEOUS;
    plan.kinds[0] = flaggedkinds(left->flags);
    plan.kinds[1] = flaggedkinds(right->flags);
    plan.result = *right;
}

// Whose block takes the result of the same-rank case, if any.
inline space* samerankowner(space* left, space* right, int copy) {
    int64_t leftcount = blockcount(left->data_pointer);
    int64_t rightcount = blockcount(right->data_pointer);
    if (copy == 0 && leftcount == 1 && rightcount == 1) return (right->flags & OWNSBLOCKS) ? right : left;
    if (copy == 0 && rightcount == 1) return right;
    if (copy == 0 && leftcount == 1) return left;
    if (left->data_pointer == right->data_pointer && leftcount == 2)
        return left;  // both references are the call's: R's is the one let go
    return nullptr;
}

template <class R>
dyadic_plan planstorage(space* left, space* right, int copy, space** top, space* instruction) {
    dyadic_plan plan{};
    plan.combined = left->flags | right->flags | (left->rank == right->rank ? uint32_t{SAMERANK} : 0);
    if (!(plan.combined & (SCALARLIKE | SAMERANK)) || (plan.combined & R::refusal))
        refuse(17, top, instruction);
    if (left->rank < 0 || right->rank < 0) refuse(162, top, instruction);  // a cell holds no elements
    space* shapeowner = right;
    if (plan.combined & SCALARLIKE)
        shapeowner = planextension(plan, left, right);
    else
        plansamerank(plan, left, right, top, instruction);
    checkkinds<R>(plan, top, instruction);
    if ((plan.combined & STRUCTURED) && nesting >= MAXNESTING) refuse(TOODEEP, top, instruction);
    if ((plan.combined & STRUCTURED) && right + 2 > nestinglimit()) refuse(806, top, instruction);
    space* owner = nullptr;
    if (!mayfail<R>(plan))
        owner = plan.extension ? extensionowner(plan, left, right, copy) : samerankowner(left, right, copy);
    if (owner && !payloadsinplace(plan, owner->data_pointer)) owner = nullptr;
    if (!plan.extension) plan.scalar_side = owner == right;
    planleftovers(plan, left, right, shapeowner, owner);
    plan.fresh = owner == nullptr;
    plan.copy = plan.fresh ? 1 : copy;
    if (plan.fresh) plan.block = newelementsraw(plan.n);  // every cell is written, also on failure
    for (space& rest : plan.leftover)
        if (!rest.shape_pointer && !rest.data_pointer) rest.flags = 0;
    return plan;
}

template <class R> uint32_t probableof(const dyadic_plan& plan) {
    if constexpr (requires { R::probable(plan); })
        return R::probable(plan);
    else
        return plan.combined & ISPROBABLE;
}

inline void filljob(coprocessor_record& job, const dyadic_plan& plan, space* left, space* right,
                    space* instruction, space* quads, double tolerance) {
    job.instruction = instruction;
    job.opcode = instruction->opcode;
    job.operand = left;
    job.copy = plan.copy;
    job.scalar_side = plan.scalar_side;
    job.combined = plan.combined;
    job.left_flags = left->flags;
    job.right_flags = right->flags;
    job.loop = plan.loop;
    job.scalar_kind = plan.scalar_kind;
    job.source_kind = plan.source_kind;
    job.scratch_flags = plan.scratch_flags;
    job.inplace = !plan.fresh;
    job.count = plan.n;
    job.scalar_data = plan.scalar_data;
    job.source_data = plan.source_data;
    job.result_data = plan.block;
    job.quads = quads;
    job.tolerance = tolerance;
}

// After a failed main slice the operands stay as they were on the stack: a
// new block goes, and an operand whose own block took part of the result
// (only an interrupt stops such a call) gets flags that describe what it
// holds now.
inline void abandon(const dyadic_plan& plan, space* left, space* right, uint32_t from,
                    uint32_t end) {
    if (plan.fresh) {
        releasepartial(plan.block, plan.n, from, end);
        return;
    }
    for (space* operand : {left, right})
        if (operand->data_pointer == plan.block) recountkinds(operand);
}

// ----------------------------------------------------- two plain scalars
// Two simple scalars of kinds with a rule, neither an octonion nor a file,
// go the way the homogeneous extension loop takes them, without a plan, a
// job or a slice: the same verdicts in the same order, the same block for
// the result, the same step, and the same descriptor, counts and leftovers.
constexpr pair_shape SCALARPAIR{EXTENSION_HOMOGENEOUS, PAIR_RIGHTSCALAR};

// Two simple scalars, of any kinds, that the road may take.
template <class R> bool plainscalars(const space& left, const space& right) {
    constexpr uint32_t unusual = STRUCTURED | HASFILE | HASOCTONION | ISEMPTY | ISONEELEMENT | R::refusal;
    if (left.rank != 0 || right.rank != 0 || !(left.flags & right.flags & ISSCALAR)) return false;
    if (left.elements != 1 || right.elements != 1) return false;
    if (((left.flags | right.flags) & unusual) || !left.data_pointer || !right.data_pointer) return false;
    // an interrupt noted stops the slice of the loop's road after its step
    return !signalnoted();
}

// The result's ISPROBABLE, as probableof() gives it for the plan of two
// scalars.
template <class R> uint32_t scalarsprobable(const space& left, const space& right) {
    if constexpr (requires(const dyadic_plan& plan) { R::probable(plan); }) {
        dyadic_plan plan{};
        plan.combined = left.flags | right.flags | SAMERANK;
        plan.extension = true;
        plan.scalar_side = true;
        plan.result = left;
        return R::probable(plan);
    } else {
        return (left.flags | right.flags) & ISPROBABLE;
    }
}

// A block of one scalar of kind K that the result does not take over: one
// whose element owns nothing goes by its count alone.
template <uint32_t K> inline void letgoscalar(uint32_t flags, element* data) {
    if (!ownsblocks(K, *data)) {
        dropblock(data);
        return;
    }
    space gone{};
    gone.flags = flags;
    gone.data_pointer = data;
    dereferencepoint(&gone);
}

// A pair of scalars of kinds KL and KR has a function of its own, chosen
// from a table by the two kinds: each is laid out for its pair alone.
template <class R, uint32_t KL, uint32_t KR>
[[gnu::noinline]] void kindpair(space** top, space* instruction, int copyflag, bool nested, double tolerance) {
    space* right = *top;
    space* left = right - 1;
    element* ldata = left->data_pointer;
    element* rdata = right->data_pointer;
    if constexpr (requires { R::scalarverdict(*rdata, SCALARPAIR); })
        if (uint32_t verdict = R::scalarverdict(*rdata, SCALARPAIR)) refuse(static_cast<int>(verdict), top, instruction);

    constexpr uint32_t verdict = verdictof<R>(KL, KR, SCALARPAIR);
    if constexpr (verdict != COMPUTE) {
        refuse(verdict == NESTED ? 991 : static_cast<int>(verdict), top, instruction);
    } else {
        pair_context pc{};
        pc.top = top;
        pc.instruction = instruction;
        pc.shape = SCALARPAIR;
        pc.tolerance = tolerance;
        element* block = nullptr;  // an operand's own when the step cannot fail and nobody else holds it
        uint32_t produced = 0;
        if constexpr (kernelfails<R>(KL, KR, true)) {
            block = newelementsraw(1);
            try {
                guardedstep<R, KL, KR>(*ldata, *rdata, *block, false, false, pc, produced);
            } catch (...) {
                releasepartial(block, 1, 0, 1);
                pollsignals();
                throw;
            }
        } else {
            if (copyflag == 0)
                block = referencecount(rdata) == 1 ? rdata : referencecount(ldata) == 1 ? ldata : nullptr;
            pc.inplace = pc.reuse = block != nullptr;
            if (!block) block = newelementsraw(1);
            const element old = pc.inplace ? *block : *ldata;  // the step reads what it overwrites
            const element& l = block == ldata ? old : *ldata;
            const element& r = block == rdata ? old : *rdata;
            produced = pairstep<R, KL, KR>(l, r, l, *block, old, pc);
        }

        uint32_t probable = scalarsprobable<R>(*left, *right);
        uint32_t leftflags = left->flags;
        left->flags = (leftflags & ~PRODUCEDBITS) | produced | probable;
        left->data_pointer = block;
        left->depth = produceddepth(0, false, produced, pc.deepest);
        if (block != ldata) letgoscalar<KL>(leftflags, ldata);
        // R goes, but for the block that holds the result
        if (right->shape_pointer) {
            space rest = *right;
            *right = space{};
            if (block == rdata) rest.data_pointer = nullptr;
            dereferencepoint(&rest);
        } else {
            uint32_t rightflags = right->flags;
            *right = space{};
            if (block != rdata) letgoscalar<KR>(rightflags, rdata);
        }
        countwork(nested, pc.flops, 1);
        *top = left;
    }
}

using pairroad = void (*)(space** top, space* instruction, int copyflag, bool nested, double tolerance);

constexpr bool roadpair(uint32_t kl, uint32_t kr) { return roadkind(kl) && roadkind(kr); }

// The roads of the kinds below eight, by kl * 8 + kr: the pairs of the road's
// kinds have one, no other pair.
constexpr uint32_t ROADINDEX = 8;
template <class R>
inline constexpr auto Pairroads = [] {
    std::array<pairroad, ROADINDEX * ROADINDEX> roads{};
    for (uint32_t kl = 0; kl < ROADINDEX; kl++)
        for (uint32_t kr = 0; kr < ROADINDEX; kr++)
            roads[kl * ROADINDEX + kr] = withkinds<roadpair>(kl, kr, []<uint32_t KL, uint32_t KR>() -> pairroad {
                return &kindpair<R, KL, KR>;
            });
    return roads;
}();

// The road of two scalars, when they are plain; none else.
template <class R> pairroad scalarroad(const space& left, const space& right) {
    if (!plainscalars<R>(left, right)) return nullptr;
    uint32_t kl = left.data_pointer[0].kind, kr = right.data_pointer[0].kind;
    return (kl | kr) < ROADINDEX ? Pairroads<R>[kl * ROADINDEX + kr] : nullptr;
}

// ------------------------------------------------------------------ folds
// The fold of a reduction takes each step as the call of two scalars would:
// the pair step of the scalar road, of the running result and an element.
// A pair of kinds goes here when its verdict computes, its kernel cannot
// fail, neither flag word of the two scalars meets the rule's refusal, and
// no scalar is judged by its value.
template <class R> constexpr bool foldable(uint32_t kl, uint32_t kr) {
    if constexpr (requires(const element& e) { R::scalarverdict(e, SCALARPAIR); }) return false;
    if (!roadpair(kl, kr)) return false;
    uint32_t flags = ISSCALAR | SAMERANK | kindbit(kl) | kindbit(kr);
    return verdictof<R>(kl, kr, SCALARPAIR) == COMPUTE && R::infallible(kl, kr) && !(R::refusal & flags);
}

// The steps while the elements keep kind KX and the running result kind
// KA: the one loop of a run over one kind.
template <class R, uint32_t KL, uint32_t KR, bool LEFTTORIGHT>
[[gnu::noinline]] void foldkinds(foldrun& run, pair_context& pc) {
    constexpr uint32_t KA = LEFTTORIGHT ? KL : KR, KX = LEFTTORIGHT ? KR : KL;
    const element* data = run.data;
    size_t stride = run.stride;
    size_t at = (LEFTTORIGHT ? run.done : run.n - 1 - run.done) * stride;
    uint32_t k = run.done, until = run.until;
    pair_context local = pc;  // in registers, its shape and storage known
    local.shape = SCALARPAIR;
    local.inplace = local.reuse = false;
    local.chained = !LEFTTORIGHT;
    // Each step writes the running result into the other cell: a cell copied
    // whole after its fields were written one by one stalls every step.
    element running[2] = {run.accumulator, {}};
    uint32_t now = 0;
    for (; k < until && data[at].kind == KX; at = LEFTTORIGHT ? at + stride : at - stride) {
        const element& x = data[at];
        if constexpr (LEFTTORIGHT)
            pairstep<R, KL, KR>(running[now], x, running[now], running[now ^ 1], running[now], local);
        else
            pairstep<R, KL, KR>(x, running[now], x, running[now ^ 1], x, local);
        now ^= 1;
        k++;
        if (running[now].kind != KA) break;
    }
    pc.flops = local.flops;
    run.steps += k - run.done;
    run.accumulator = running[now];
    run.done = k;
}

template <class R> void dyadic_fold(foldrun& run) {
    pair_context pc{};  // no report: no step of the fold can fail
    pc.instruction = run.instruction;
    pc.shape = SCALARPAIR;
    pc.tolerance = run.quads && tolerant<R>() ? comparisontolerance(run.quads) : 0.0;
    for (bool going = true; going && run.done < run.until;) {
        size_t at = run.lefttoright ? run.done : run.n - 1 - run.done;
        uint32_t ka = run.accumulator.kind, kx = run.data[at * run.stride].kind;
        uint32_t kl = run.lefttoright ? ka : kx, kr = run.lefttoright ? kx : ka;
        going = withkinds<foldable<R>>(kl, kr, [&]<uint32_t KL, uint32_t KR>() -> bool {
            if (run.lefttoright)
                foldkinds<R, KL, KR, true>(run, pc);
            else
                foldkinds<R, KL, KR, false>(run, pc);
            return true;
        });
    }
    run.flops += pc.flops;
}

// ------------------------------------------------------------ main side
// Operands with elements to loop over: the plan, the job, the slices.
template <class R>
[[gnu::noinline]] void arraycall(space** top, space* instruction, space* quads, int copy,
                                 double tolerance) {
    auto [nested, copyflag] = readcopy(copy);
    space* right = *top;
    space* left = right - 1;
    bool parallel = false;
    if (!nested) {
        from_coprocessor[0].current_flops.store(1.0, std::memory_order_relaxed);
        parallel = handsoff(std::max(left->elements, right->elements));
        if (parallel) wait_for_coprocessors();  // one of the operands may be its result
    }
    // nested calls and direct callers meet empty operands as the top level
    // does (a nested pair of an empty subarray and a plain element never
    // gets here)
    if (emptygivesother(top, false)) return;
    dyadic_plan plan = planstorage<R>(left, right, copyflag, top, instruction);

    coprocessor_record serial;
    coprocessor_record& job = parallel ? newjob() : serial;
    filljob(job, plan, left, right, instruction, quads, tolerance);
    job.function = R::opcode;
    static_assert(Scalarfunctions[R::opcode].dyadicworker == R::worker,
                  "the rule's worker half is the one the instruction list names");
    job.dyadic = R::worker;
    uint32_t mainend = plan.n;
    if (parallel) {
        if (plan.fresh) job.entry[0] = *left, job.entry[1] = *right;
        postjob();
        mainend = slicestart(plan.n, job.slots, 1, job.threshold);
    }

    slice_progress progress{};
    try {
        dyadic_slice<R>(job, 0, mainend, right, top, progress);
    } catch (...) {
        if (parallel) abandonjob();
        abandon(plan, left, right, progress.position, mainend);
        pollsignals();  // a slice stopped for an interrupt
        throw;
    }

    uint32_t produced = complexedrule(progress.produced, plan.n);
    space result = plan.result;
    result.flags = (result.flags & ~PRODUCEDBITS) | produced | probableof<R>(plan);
    result.data_pointer = plan.block;
    result.depth = produceddepth(plan.result.rank, plan.literal, produced, progress.deepest);
    *left = result;
    *right = space{};
    for (int side = 0; side < 2; side++) {
        if (parallel)
            job.parked[side] = plan.leftover[side];  // the workers still read them
        else if (plan.leftover[side].flags)
            dereferencepoint(&plan.leftover[side]);
    }
    countwork(nested, progress.flops, plan.n);
    *top = left;
}

// A call with the comparison tolerance of its operation: a nested one gets
// its caller's, so that no worker or nested call reads the system variables.
template <class R>
void dyadic_call(space** top, space* instruction, space* quads, int copy, double tolerance) {
    pairroad road = scalarroad<R>((*top)[-1], **top);
    if (!road) return arraycall<R>(top, instruction, quads, copy, tolerance);
    auto [nested, copyflag] = readcopy(copy);
    if (!nested) from_coprocessor[0].current_flops.store(1.0, std::memory_order_relaxed);
    road(top, instruction, copyflag, nested, tolerance);
}

// The rule has the optional traits its `traits` names, and no other.
template <class R> constexpr bool dyadictraits() {
    constexpr bool judges = requires(const element& e, pair_shape shape) { R::judge(e, e, shape); };
    constexpr bool heldbeside = requires(uint32_t kind, pair_shape shape) { R::held(kind, kind, shape); };
    constexpr bool scalarverdict = requires(const element& e, pair_shape s) { R::scalarverdict(e, s); };
    constexpr bool validated = requires(uint32_t kind, bool rightscalar) { R::validated(kind, kind, rightscalar); };
    constexpr bool probable = requires(const dyadic_plan& plan) { R::probable(plan); };
    static_assert(namedwhenpresent<R>(TOLERANT, requires { R::tolerant; }),
                  "a rule has `tolerant` exactly when its traits name TOLERANT");
    static_assert(namedwhenpresent<R>(JUDGES, judges),
                  "a rule has `judge(l, r, shape)` exactly when its traits name JUDGES");
    static_assert(namedwhenpresent<R>(HELDBESIDE, heldbeside),
                  "a rule has `held(kind, other, shape)` exactly when its traits name HELDBESIDE");
    static_assert(namedwhenpresent<R>(SCALARVERDICT, scalarverdict),
                  "a rule has `scalarverdict(scalar, shape)` exactly when its traits name SCALARVERDICT");
    static_assert(namedwhenpresent<R>(VALIDATED, validated),
                  "a rule has `validated(kl, kr, rightscalar)` exactly when its traits name VALIDATED");
    static_assert(namedwhenpresent<R>(PROBABLE, probable),
                  "a rule has `probable(plan)` exactly when its traits name PROBABLE");
    constexpr uint32_t dyadic = TOLERANT | JUDGES | HELDBESIDE | SCALARVERDICT | VALIDATED | PROBABLE;
    static_assert((namedtraits<R>() & ~dyadic) == 0,
                  "a dyadic rule's traits are TOLERANT, JUDGES, HELDBESIDE, SCALARVERDICT, VALIDATED, PROBABLE");
    return true;
}

template <class R> void dyadic_main(space** top, space* instruction, space* quads, int copy) {
    static_assert(dyadictraits<R>());
    dyadic_call<R>(top, instruction, quads, copy, quads && tolerant<R>() ? comparisontolerance(quads) : 0.0);
}

// ---------------------------------------------------------- worker side
template <class R> void dyadic_worker(space**, space*, space*, unsigned slot) {
    workerslice<dyadic_slice<R>>(slot);
}

// The instantiations a rule's unit makes once; its worker half links to them.
#define DYADIC_FRAME_TEMPLATES(PREFIX, RULE)                                                       \
    PREFIX template void dyadic_main<RULE>(space**, space*, space*, int);                          \
    PREFIX template void dyadic_fold<RULE>(foldrun&);                                              \
    PREFIX template void dyadic_call<RULE>(space**, space*, space*, int, double);                  \
    PREFIX template void dyadic_slice<RULE>(const coprocessor_record&, uint32_t, uint32_t, space*, \
                                            space**, slice_progress&)
#define DYADIC_FRAME_INSTANCES(RULE) DYADIC_FRAME_TEMPLATES(, RULE)
#define DYADIC_FRAME_EXTERNS(RULE) DYADIC_FRAME_TEMPLATES(extern, RULE)
