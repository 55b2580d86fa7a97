// The value by which the families that order numbers compare an element:
// an integer as a double, a real as itself, a complex, quaternion or
// octonion by its signed magnitude. The squares of the norm are summed in
// pairs, always in the same grouping, so that every family agrees on where
// two magnitudes tie; the norm is formed without overflow (math.h).
#pragma once

#include <cmath>
#include <cstdint>

#include "tavrin/math.h"
#include "tavrin/space.h"

// The sign of a complex value: that of its real part, or of its imaginary
// part when the real part is zero; a NaN part counts as negative.
inline double complexsign(double re, double im) {
    if (re > 0) return 1;
    if (re < 0 || std::isnan(re)) return -1;
    if (im > 0) return 1;
    if (im < 0 || std::isnan(im)) return -1;
    return 0;
}

inline bool complexzero(const element& e) { return e.value.complex_[0] == 0 && e.value.complex_[1] == 0; }

// The signed magnitude; the sign routine of a quaternion or an octonion adds
// its weight to flops.
template <uint32_t K> inline double signedmagnitude(const element& e, double& flops) {
    if constexpr (K == INTEGER) {
        return static_cast<double>(e.value.integer);
    } else if constexpr (K == REAL) {
        return e.value.real;
    } else if constexpr (K == COMPLEX) {
        double re = e.value.complex_[0], im = e.value.complex_[1];
        return complexsign(re, im) * norm(re * re + im * im, e.value.complex_, 2);
    } else if constexpr (K == QUATERNION) {
        const double* q = e.quaternion;
        double sign = orderingsign(q, 4, flops);
        return sign * norm((q[0] * q[0] + q[1] * q[1]) + (q[2] * q[2] + q[3] * q[3]), q, 4);
    } else {
        const double* o = e.value.octonion;
        double sign = orderingsign(o, 8, flops);
        double low = (o[0] * o[0] + o[1] * o[1]) + (o[2] * o[2] + o[3] * o[3]);
        return sign * norm((low + (o[4] * o[4] + o[5] * o[5])) + (o[6] * o[6] + o[7] * o[7]), o, 8);
    }
}

// What forming the signed magnitude weighs besides the sign routine: a
// complex 7 (6 when it is zero), a quaternion 8, an octonion 16.
template <uint32_t K> inline double magnitudeweight(const element& e) {
    if constexpr (K == COMPLEX) return complexzero(e) ? 6 : 7;
    else if constexpr (K == QUATERNION) return 8;
    else if constexpr (K == OCTONION) return 16;
    else return 0;
}

// The value and all its weights.
template <uint32_t K> inline double ordervalue(const element& e, double& flops) {
    flops += magnitudeweight<K>(e);
    return signedmagnitude<K>(e, flops);
}
