// The rules of the equality family: IDENTICAL and NOTIDENTICAL compare
// exactly, part by part; EQUIVALENT and NOTEQUIVALENT give truth degrees
// under the comparison tolerance. In each pair the negation flag gives the
// one from the other.
//
// Every number of the family is compared with every other, characters only
// with characters; a subarray on either side makes a nested pair.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "comparison.h"
#include "verdicts.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

constexpr kindtable equalitykinds{kinds({INTEGER, REAL, COMPLEX, QUATERNION, OCTONION}), 0, true};

// Two reals are identical when they are equal or both NaN, whatever the
// signs and payloads of the NaNs; +inf and -inf are not. Symmetric.
inline bool isident(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Two numbers are identical when the parts only the wider one has are all
// zero (a NaN is not) and the parts both have are identical.
template <uint32_t KL, uint32_t KR> inline bool identicalnumbers(const element& l, const element& r) {
    if constexpr (KL == INTEGER && KR == INTEGER) {
        return l.value.integer == r.value.integer;
    } else {
        constexpr bool leftwide = parts<KL> >= parts<KR>;
        constexpr int narrow = leftwide ? parts<KR> : parts<KL>, wide = leftwide ? parts<KL> : parts<KR>;
        double a[parts<KL>], b[parts<KR>];
        readparts<KL>(l, a);
        readparts<KR>(r, b);
        const double* extra = leftwide ? a : b;
        for (int i = narrow; i < wide; i++)
            if (!(extra[i] == 0)) return false;
        for (int i = 0; i < narrow; i++)
            if (!isident(a[i], b[i])) return false;
        return true;
    }
}

// IDENTICAL's weight of a pair of numbers, the same in either order.
constexpr double identityweight(uint32_t kl, uint32_t kr) {
    uint32_t wider = kl > kr ? kl : kr;
    if (wider == OCTONION) return 8;
    if (kl == kr && wider != REAL) return 0;
    return wider == QUATERNION ? 4 : wider == COMPLEX ? 2 : 1;
}

// The shape of the family's exact results: a boolean integer.
inline uint32_t booleanresult(element& out, bool value) {
    out.kind = INTEGER;
    out.form = FORM_BOOLEAN;
    out.attributes = 0;
    out.value.integer = value;
    return HASINTEGER;
}

// The verdicts and traits the family's rules share.
template <kindtable T> struct EqualityVerdicts {
    static constexpr uint32_t refusal = ISADDRESS;
    static constexpr bool scalar_first = true;
    static constexpr uint32_t verdict(uint32_t kl, uint32_t kr, pair_shape shape) {
        return familyverdict<T>(kl, kr, shape);
    }
    static constexpr uint32_t held(uint32_t kind, pair_shape shape) { return familyheld<T>(kind, shape); }
    static constexpr bool infallible(uint32_t, uint32_t) { return true; }
};

template <bool NOT> struct IdentityRule : EqualityVerdicts<equalitykinds> {
    static constexpr uint16_t opcode = NOT ? NOTIDENTICAL : IDENTICAL;
    static constexpr dyadic_worker_half worker = NOT ? vec_notidentical : vec_identical;

    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& out, pair_context& pc) {
        bool same;
        if constexpr (KL == ASCII) {
            same = l.value.ascii == r.value.ascii;
        } else {
            same = identicalnumbers<KL, KR>(l, r);
            if constexpr (!NOT) pc.flops += identityweight(KL, KR);
        }
        return booleanresult(out, same != NOT);
    }
};

using IdenticalRule = IdentityRule<false>;
using NotIdenticalRule = IdentityRule<true>;

// ------------------------------------------------------------ tolerance
// EQUIVALENT and NOTEQUIVALENT judge numbers under the comparison
// tolerance by a difference d: plain numbers (and hypercomplex values that
// hold only a real) by their values, a complex against a complex (or a
// hypercomplex value holding only a complex) by parts where both real or
// both imaginary parts are NaN, everything else by the signed magnitudes.
// Equal values differ by 0, two equal infinities and two NaN reals too.

inline double realdifference(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b)) ? 0.0 : a - b;
}

// Whether the parts from `from` on are all zero (a NaN is not).
template <uint32_t K> inline bool zerotail(const element& e, int from) {
    double p[parts<K>];
    readparts<K>(e, p);
    for (int i = from; i < parts<K>; i++)
        if (!(p[i] == 0)) return false;
    return true;
}

template <uint32_t K> inline double firstpart(const element& e) {
    double p[parts<K>];
    readparts<K>(e, p);
    return p[0];
}

// A hypercomplex value whose parts beyond the second are zero, as a complex.
template <uint32_t K> inline element ascomplex(const element& e) {
    double p[parts<K>];
    readparts<K>(e, p);
    element c{};
    c.kind = COMPLEX;
    c.value.complex_[0] = p[0];
    c.value.complex_[1] = p[1];
    return c;
}

// Two complex values compared by parts: when both real parts are NaN, by
// the imaginary parts (both NaN too: no difference); when both imaginary
// parts are NaN, by the real parts. False when neither holds.
inline bool nanparts(const element& a, const element& b, double& d) {
    double a1 = a.value.complex_[0], a2 = a.value.complex_[1];
    double b1 = b.value.complex_[0], b2 = b.value.complex_[1];
    if (std::isnan(a1) && std::isnan(b1)) {
        d = std::isnan(a2) && std::isnan(b2) ? 0.0 : realdifference(a2, b2);
        return true;
    }
    if (std::isnan(a2) && std::isnan(b2)) {
        d = realdifference(a1, b1);
        return true;
    }
    return false;
}

// The signed magnitudes' difference with their weights.
template <uint32_t KL, uint32_t KR> inline double magnitudes(const element& l, const element& r, double& flops) {
    flops += magnitudeweight<KL>(l) + magnitudeweight<KR>(r);
    return tolerantdifference<KL, KR>(l, r, flops);
}

// d of a numeric pair that is not exact. A complex against a wider value
// holding only a complex weighs as two complex values when COMPLEXWEIGHTS,
// else by the kinds as they are.
template <uint32_t KL, uint32_t KR, bool COMPLEXWEIGHTS>
double tolerancedifference(const element& l, const element& r, double& flops) {
    constexpr bool plainl = KL == INTEGER || KL == REAL, plainr = KR == INTEGER || KR == REAL;
    if constexpr (plainl && plainr) {
        return realdifference(firstpart<KL>(l), firstpart<KR>(r));
    } else if constexpr (plainl || plainr) {
        if (zerotail<plainl ? KR : KL>(plainl ? r : l, 1)) return realdifference(firstpart<KL>(l), firstpart<KR>(r));
    } else if constexpr (KL == COMPLEX && KR == COMPLEX) {
        double d;
        if (nanparts(l, r, d)) return d;
    } else if constexpr (KL == COMPLEX || KR == COMPLEX) {
        constexpr uint32_t KW = KL == COMPLEX ? KR : KL;
        const element& c = KL == COMPLEX ? l : r;
        const element& wide = KL == COMPLEX ? r : l;
        if (zerotail<KW>(wide, 2)) {
            element narrowed = ascomplex<KW>(wide);
            double d;
            if (nanparts(c, narrowed, d)) return d;
            if constexpr (COMPLEXWEIGHTS) return magnitudes<COMPLEX, COMPLEX>(c, narrowed, flops);
        }
    }
    return magnitudes<KL, KR>(l, r, flops);
}

// EQUIVALENT (NOT false) gives the truth degree of equivalence, 1 - |d|
// within the tolerance and 0 beyond it; NOTEQUIVALENT its complement, |d|
// within the tolerance and 1 beyond. No difference is full equivalence
// whatever the tolerance; a degree stays within 0 and 1.
template <bool NOT> inline double degree(double d, double tolerance) {
    double r = std::fabs(d);
    if constexpr (NOT) return d == 0 ? 0.0 : tolerance > r ? std::min(r, 1.0) : 1.0;
    return d == 0 ? 1.0 : tolerance > r ? std::max(0.0, 1.0 - r) : 0.0;
}

// NOTEQUIVALENT has no rule for octonions: they are refused with 994, or
// with 162 where the loop meets another refusal first.
constexpr kindtable toleratedkinds(bool NOT) {
    return NOT ? kindtable{kinds({INTEGER, REAL, COMPLEX, QUATERNION}), kinds({OCTONION}), true} : equalitykinds;
}

template <bool NOT> struct ToleranceRule : EqualityVerdicts<toleratedkinds(NOT)> {
    static constexpr uint16_t opcode = NOT ? NOTEQUIVALENT : EQUIVALENT;
    static constexpr dyadic_worker_half worker = NOT ? vec_notequivalent : vec_equivalent;
    static constexpr uint32_t traits = TOLERANT;
    static constexpr bool tolerant = true;

    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& out, pair_context& pc) {
        if constexpr (KL == ASCII) {
            return booleanresult(out, (l.value.ascii == r.value.ascii) != NOT);
        } else if constexpr (KL == INTEGER && KR == INTEGER) {
            return booleanresult(out, (l.value.integer == r.value.integer) != NOT);
        } else {
            double d = tolerancedifference<KL, KR, !NOT>(l, r, pc.flops);
            out.kind = REAL;
            out.form = FORM_LOGICAL;
            out.attributes = 0;
            out.value.real = degree<NOT>(d, pc.tolerance);
            return HASREAL;
        }
    }
};

using EquivalentRule = ToleranceRule<false>;
using NotEquivalentRule = ToleranceRule<true>;
