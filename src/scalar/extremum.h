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

#include "scalar/ordering.h"
#include "scalar/verdicts.h"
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
            double a = ordervalue<KA>(lead, pc.flops), b = ordervalue<KB>(trail, pc.flops);
            double d = magnitudedifference<KA, KB, false>(lead, trail, a, b);
            bool leadwins = LARGER ? d > 0 || std::isnan(d) : d < 0 || std::isnan(d);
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
