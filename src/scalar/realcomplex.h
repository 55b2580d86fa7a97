// What POWER, LOGARITHM and BINOMIAL share: they take integers, reals and
// complex numbers, refuse quaternions and octonions with 994, keep L and R
// in their places in nested pairs, and read an operand as a real or as a
// complex number whatever its own kind.
#pragma once

#include <cmath>
#include <cstdint>

#include "verdicts.h"
#include "tavrin/math.h"

struct RealComplexRule {
    static constexpr uint32_t refusal = ISADDRESS | HASASCII | HASUNICODE;
    static constexpr bool scalar_first = false;
    static constexpr kindtable table{kinds({INTEGER, REAL, COMPLEX}), kinds({QUATERNION, OCTONION}), false};

    // Two operands of one kind each: R's kind decides first, and a
    // subarray there cannot pair.
    static constexpr uint32_t verdict(uint32_t kl, uint32_t kr, pair_shape shape) {
        if (shape.loop != SAMERANK_HOMOGENEOUS) return familyverdict<table>(kl, kr, shape);
        kindclass right = classify(kr, table), left = classify(kl, table);
        if (right == kindclass::subarray || left == kindclass::subarray) return 162;
        return generalverdict(right, left);
    }
    static constexpr uint32_t held(uint32_t kind, pair_shape shape) { return familyheld<table>(kind, shape); }
};

template <uint32_t K> inline double realof(const element& e) {
    if constexpr (K == INTEGER) return static_cast<double>(e.value.integer);
    else return e.value.real;
}

struct complexvalue {
    double re, im;
};

// A real operand counts as (x, 0).
template <uint32_t K> inline complexvalue complexof(const element& e) {
    if constexpr (K == COMPLEX) return {e.value.complex_[0], e.value.complex_[1]};
    else return {realof<K>(e), 0.0};
}

inline void writecomplex(element& out, complexvalue v) {
    out.kind = COMPLEX;
    out.value.complex_[0] = v.re;
    out.value.complex_[1] = v.im;
}
