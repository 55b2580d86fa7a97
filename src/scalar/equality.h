// The rules of the equality family: IDENTICAL and NOTIDENTICAL compare
// exactly, part by part; the negation flag gives the one from the other.
//
// Every number of the family is compared with every other, characters only
// with characters; a subarray on either side makes a nested pair.
#pragma once

#include <cmath>
#include <cstdint>

#include "scalar/verdicts.h"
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

template <bool NOT> struct IdentityRule {
    static constexpr uint16_t opcode = NOT ? NOTIDENTICAL : IDENTICAL;
    static constexpr uint32_t refusal = ISADDRESS;
    static constexpr bool scalar_first = true;
    static constexpr dyadic_worker_half worker = NOT ? vec_notidentical : vec_identical;
    static constexpr uint32_t verdict(uint32_t kl, uint32_t kr, pair_shape shape) {
        return familyverdict<equalitykinds>(kl, kr, shape);
    }
    static constexpr uint32_t held(uint32_t kind, pair_shape shape) {
        return familyheld<equalitykinds>(kind, shape);
    }
    static constexpr bool infallible(uint32_t, uint32_t) { return true; }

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
