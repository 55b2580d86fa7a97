// The rule that MINIMUM and MAXIMUM share: of a leading and a trailing
// element, keep the smaller (the larger). Plain numbers and characters are
// compared by value; a pair with a complex or quaternion element by the
// signed magnitudes, and the chosen element keeps its own kind.
//
// The scalar's element leads in scalar extension, whichever side it stands
// on (of two scalars, the right one); in the same-rank case L leads.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "ordering.h"
#include "verdicts.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

template <uint32_t K> inline double plainvalue(const element& e) {
    if constexpr (K == INTEGER) return static_cast<double>(e.value.integer);
    else return e.value.real;
}

// The chosen element's kind and value; the cell keeps the form and
// attributes the frame gave it.
inline uint32_t takevalue(const element& chosen, element& out) {
    out.kind = chosen.kind;
    if (chosen.kind == QUATERNION)
        for (int p = 0; p < 4; p++) out.quaternion[p] = chosen.quaternion[p];
    else
        out.value = chosen.value;
    return kindbit(chosen.kind);
}

// The order value of the element a fold's step chose last on this thread,
// by its kind and parts, with what forming it weighs: the next step's
// leading element (R, the running result) is that element again, and its
// magnitude, on the path from each step to the next, is not formed a second
// time. The value is the parts' own, whatever holds them.
struct chosenorder {
    uint32_t kind;
    double parts[8];
    double value, weight;
};
constinit inline thread_local chosenorder lastchosen{};

// The order value of a fold's leading element, with its weights.
template <uint32_t K> inline double chainedorder(const element& e, double& flops) {
    if constexpr (K >= COMPLEX) {
        if (lastchosen.kind == K && std::memcmp(lastchosen.parts, partsof<K>(e), partcount<K> * sizeof(double)) == 0) {
            flops += lastchosen.weight;
            return lastchosen.value;
        }
    }
    return ordervalue<K>(e, flops);
}

template <uint32_t K> inline void chosen(const element& e, double value, double weight) {
    if constexpr (K >= COMPLEX) {
        lastchosen.kind = K;
        std::memcpy(lastchosen.parts, partsof<K>(e), partcount<K> * sizeof(double));
        lastchosen.value = value;
        lastchosen.weight = weight;
    }
}

template <bool LARGER> struct ExtremumRule {
    static constexpr uint16_t opcode = LARGER ? MAXIMUM : MINIMUM;
    static constexpr uint32_t refusal = ISADDRESS;
    static constexpr bool scalar_first = true;
    static constexpr dyadic_worker_half worker = LARGER ? vec_maximum : vec_minimum;
    static constexpr kindtable table{
        LARGER ? kinds({INTEGER, REAL, COMPLEX}) : kinds({INTEGER, REAL, COMPLEX, QUATERNION}),
        LARGER ? kinds({QUATERNION, OCTONION}) : kinds({OCTONION}), true};
    static constexpr uint32_t verdict(uint32_t kl, uint32_t kr, pair_shape shape) {
        return familyverdict<table>(kl, kr, shape);
    }
    static constexpr uint32_t held(uint32_t kind, pair_shape shape) { return familyheld<table>(kind, shape); }
    static constexpr bool infallible(uint32_t, uint32_t) { return true; }

    // Plain pairs keep the leading value on a tie or a NaN.
    template <class T> static bool trailwins(T lead, T trail) { return LARGER ? trail > lead : lead > trail; }

    static bool leadwins(double d) { return LARGER ? d > 0 || std::isnan(d) : d < 0 || std::isnan(d); }

    // A fold's step of the magnitudes, as choose() takes it, whose leading
    // element was chosen by the last step.
    template <uint32_t KA, uint32_t KB>
    [[gnu::noinline]] static uint32_t choosechained(const element& lead, const element& trail, element& out,
                                                   pair_context& pc) {
        double weights[2] = {0, 0};
        double a = chainedorder<KA>(lead, weights[0]), b = ordervalue<KB>(trail, weights[1]);
        pc.flops += weights[0];
        pc.flops += weights[1];
        bool leadwins = ExtremumRule::leadwins(magnitudedifference<KA, KB, false>(lead, trail, a, b));
        if (leadwins)
            chosen<KA>(lead, a, weights[0]);
        else
            chosen<KB>(trail, b, weights[1]);
        return takevalue(leadwins ? lead : trail, out);
    }

    template <uint32_t KA, uint32_t KB>
    static uint32_t choose(const element& lead, const element& trail, element& out, pair_context& pc) {
        if constexpr (KA == ASCII) {
            out.kind = ASCII;
            out.value.ascii = trailwins(lead.value.ascii, trail.value.ascii) ? trail.value.ascii : lead.value.ascii;
            return HASASCII;
        } else if constexpr (KA == INTEGER && KB == INTEGER) {
            out.kind = INTEGER;
            out.value.integer = trailwins(lead.value.integer, trail.value.integer) ? trail.value.integer : lead.value.integer;
            return HASINTEGER;
        } else if constexpr ((KA == INTEGER || KA == REAL) && (KB == INTEGER || KB == REAL)) {
            double a = plainvalue<KA>(lead), b = plainvalue<KB>(trail);
            out.kind = REAL;
            out.value.real = trailwins(a, b) ? b : a;
            return HASREAL;
        } else {
            // a tie gives the trailing element; a NaN difference the leading one
            if (pc.chained) return choosechained<KA, KB>(lead, trail, out, pc);
            double a = ordervalue<KA>(lead, pc.flops), b = ordervalue<KB>(trail, pc.flops);
            bool leadwins = ExtremumRule::leadwins(magnitudedifference<KA, KB, false>(lead, trail, a, b));
            return takevalue(leadwins ? lead : trail, out);
        }
    }

    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& out, pair_context& pc) {
        if (pc.shape.orientation == PAIR_RIGHTSCALAR) return choose<KR, KL>(r, l, out, pc);
        return choose<KL, KR>(l, r, out, pc);
    }
};

using MinimumRule = ExtremumRule<false>;
using MaximumRule = ExtremumRule<true>;
