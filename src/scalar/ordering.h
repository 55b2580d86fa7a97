// The value by which the families that order numbers compare an element:
// an integer as a double, a real as itself, a complex, quaternion or
// octonion by its signed magnitude. The squares of the norm are summed in
// pairs, always in the same grouping, so that every family agrees on where
// two magnitudes tie; the norm is formed without overflow (math.h), and
// magnitudes past the largest double are compared in long double.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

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

// The parts of a complex, quaternion or octonion element.
template <uint32_t K> inline const double* partsof(const element& e) {
    if constexpr (K == COMPLEX) return e.value.complex_;
    else if constexpr (K == QUATERNION) return e.quaternion;
    else return e.value.octonion;
}

template <uint32_t K> constexpr int partcount = K == COMPLEX ? 2 : K == QUATERNION ? 4 : 8;

// The sum of the squares of 2, 4 or 8 parts, always in this grouping.
inline double groupedsquares(const double* p, int n) {
    double plane = p[0] * p[0] + p[1] * p[1];
    if (n == 2) return plane;
    double low = plane + (p[2] * p[2] + p[3] * p[3]);
    if (n == 4) return low;
    return (low + (p[4] * p[4] + p[5] * p[5])) + (p[6] * p[6] + p[7] * p[7]);
}

// The sign of a signed magnitude; that of a quaternion or an octonion adds
// its weight to flops.
template <uint32_t K> inline double magnitudesign(const double* p, double& flops) {
    if constexpr (K == COMPLEX) return complexsign(p[0], p[1]);
    else return orderingsign(p, partcount<K>, flops);
}

// The signed magnitude.
template <uint32_t K> inline double signedmagnitude(const element& e, double& flops) {
    if constexpr (K == INTEGER) {
        return static_cast<double>(e.value.integer);
    } else if constexpr (K == REAL) {
        return e.value.real;
    } else {
        const double* p = partsof<K>(e);
        double sign = magnitudesign<K>(p, flops);
        return sign * norm(groupedsquares(p, partcount<K>), p, partcount<K>);
    }
}

// A signed magnitude past the largest double, rounded to the digits of a
// double as if it had no largest exponent: the root of the squares summed
// in long double, which holds them, rounded to 53 bits.
template <uint32_t K> long double widesignedmagnitude(const element& e) {
    double unused = 0;
    if constexpr (K == INTEGER || K == REAL) {
        return signedmagnitude<K>(e, unused);
    } else {
        const double* p = partsof<K>(e);
        int exponent;
        long double fraction = std::frexp(std::sqrt(widesquares(p, partcount<K>)), &exponent);
        return magnitudesign<K>(p, unused) * std::ldexp(static_cast<long double>(static_cast<double>(fraction)), exponent);
    }
}

// The parts by which a value's magnitude is the root of their squares: a
// plain number is its one part.
template <uint32_t K> inline int squaredparts(const element& e, double* p) {
    if constexpr (K == INTEGER || K == REAL) {
        double unused = 0;
        p[0] = signedmagnitude<K>(e, unused);
        return 1;
    } else {
        const double* parts = partsof<K>(e);
        for (int k = 0; k < partcount<K>; k++) p[k] = parts[k];
        return partcount<K>;
    }
}

// Rounded magnitudes within some 2^-48 of each other may lie in either
// order, or tie, whatever the exact ones do; both 0 do not, nor infinite
// or NaN ones.
template <class F> inline bool nearlytied(F a, F b) {
    F larger = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= std::fmax(F(0x1p-48) * larger, F(0x1p-1068)) && larger != 0 &&
           larger <= std::numeric_limits<F>::max();
}

// The difference of two nearly tied signed magnitudes of one sign from the
// exact sums of the squares of the parts: 0 where they are equal, else
// (|x|^2 - |y|^2) / (|x| + |y|), with its exact sign.
template <uint32_t KX, uint32_t KY> double exactdifference(const element& x, const element& y, long double a, long double b) {
    double px[8], py[8];
    int nx = squaredparts<KX>(x, px), ny = squaredparts<KY>(y, py);
    long double squares;
    int sign = squaresdifference(px, nx, py, ny, squares);
    if (sign == 0) return 0.0;
    long double side = a < 0 || b < 0 ? -1 : 1;
    double d = static_cast<double>(side * squares / (std::fabs(a) + std::fabs(b)));
    return d != 0 ? d : side * sign * 0x1p-1074;
}

// a - b of the signed magnitudes a of x and b of y, formed again in long
// double where one overflowed, so that finite numbers past the largest
// double keep their order and their ties; where they lie within a few
// units of each other, from the exact squares. With TIES equal magnitudes
// give 0, infinite ones too.
template <uint32_t KX, uint32_t KY, bool TIES>
[[gnu::cold, gnu::noinline]] double widedifference(const element& x, const element& y) {
    long double a = widesignedmagnitude<KX>(x), b = widesignedmagnitude<KY>(y);
    if (nearlytied(a, b) && (a < 0) == (b < 0)) return exactdifference<KX, KY>(x, y, a, b);
    if (TIES && a == b) return 0.0;
    return static_cast<double>(a - b);
}

// Whether x and y are of one kind with equal parts: their squares are
// then equal, and so are their signed magnitudes.
template <uint32_t KX, uint32_t KY> inline bool equalparts(const element& x, const element& y) {
    if constexpr (KX != KY || KX < COMPLEX) {
        return false;
    } else {
        const double *p = partsof<KX>(x), *q = partsof<KY>(y);
        bool equal = true;
        for (int k = 0; k < partcount<KX>; k++) equal &= p[k] == q[k];
        return equal;
    }
}

// The difference d of two magnitudes that overflowed or nearly tie: equal
// parts tie at once, as the exact squares would find; the rest take the
// wide road. Out of line, so that the loops of unequal values keep their
// registers.
template <uint32_t KX, uint32_t KY, bool TIES>
[[gnu::cold, gnu::noinline]] double neardifference(const element& x, const element& y, double d) {
    if (d == 0 && equalparts<KX, KY>(x, y)) return 0.0;
    return widedifference<KX, KY, TIES>(x, y);
}

// Where a - b is finite neither overflowed, and equal magnitudes differ
// by +0.
template <uint32_t KX, uint32_t KY, bool TIES>
inline double magnitudedifference(const element& x, const element& y, double a, double b) {
    double d = a - b;
    // a wider test than nearlytied's, of fewer instructions
    if (!std::isfinite(d) || std::fabs(d) <= 0x1p-47 * (std::fabs(a) + std::fabs(b)) + 0x1p-1068) [[unlikely]]
        return neardifference<KX, KY, TIES>(x, y, d);
    return d;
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
