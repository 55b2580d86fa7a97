// Numeric kernels: the random generator, e^t and norms past their plain
// forms, polar and cartesian forms, signed magnitude and contradiction
// measures, gamma and binomial.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <numbers>

#include "tavrin/space.h"
#include "tavrin/wideinteger.h"

// The minimal standard generator, one state per thread.
int64_t PRNGS(int64_t* state);
void SEED_PRNGS(uint32_t slot, int64_t* state, int64_t seed);
void GetSeed(int64_t* destination, const int64_t* source);
// The state a negative seed takes at this clock reading: 1 to 2^31 - 2.
int64_t clockseed(int64_t seconds);

// Cosines this small are rounding noise of angles like pi/2: they count as
// 0 (a NaN stays NaN).
template <std::floating_point F> inline F flushed(F v) { return std::fabs(v) < F(1e-15) ? F(0) : v; }

// A sine this small is the noise of an angle like pi, and flushed so, unless
// the angle itself is that small: its sine is then the angle to the last
// bit, no noise. A zero comes out +0 either way.
template <std::floating_point F> inline F flushedsine(F sine, F angle) {
    return std::fabs(angle) < F(1e-15) ? sine + F(0) : flushed(sine);
}

// The angle of a + bi: a zero imaginary part of either sign gives pi on
// the negative real axis and 0 elsewhere (a NaN real part included).
template <std::floating_point F> inline F zeroangle(F b, F a) {
    if (b == 0) return a < 0 ? std::numbers::pi_v<F> : F{0};
    return std::atan2(b, a);
}

// unit 2^twos e^t, finite where e^t overflows but the product fits, and
// rounded once; a zero unit gives itself whatever t.
double timesexp(double unit, double t, int twos = 0);

// Whether v lies in [low, high], for 0 < low < high: one unsigned
// comparison of the bit patterns, whose order is that of the non-negative
// doubles; a sign or a NaN lies outside.
inline bool withinbits(double v, double low, double high) {
    uint64_t bits = std::bit_cast<uint64_t>(v), from = std::bit_cast<uint64_t>(low);
    return bits - from <= std::bit_cast<uint64_t>(high) - from;
}

// A sum of the squares of the parts of a number, formed in doubles, keeps
// every bit in this range, far from the overflow and from the subnormal
// numbers, and so do its root, its reciprocal and the quotients by it; a
// NaN lies outside. Past it the norm kernels form the sum again in long
// double, whose range holds the square and the product of any doubles.
inline bool plainsquares(double squares) { return withinbits(squares, 0x1p-968, 0x1p968); }

// The sum of the squares of n parts, in long double.
long double widesquares(const double* parts, int n);

// The root of the wide sum of the first n parts. They go by value, so
// that nothing the caller holds need be in memory for it.
[[gnu::const, gnu::cold]] double widenorm(std::array<double, 8> parts, int n);

// The norm of n parts, given `squares`, the sum of their squares as the
// caller rounded it: its root in the plain range, else the root of the
// wide sum, so that the norm overflows or underflows only where it does
// itself.
inline double norm(double squares, const double* parts, int n) {
    if (plainsquares(squares)) [[likely]]
        return std::sqrt(squares);
    std::array<double, 8> copy{};
    for (int k = 0; k < n; k++) copy[k] = parts[k];
    return widenorm(copy, n);
}

// The logarithm of the norm of n parts, given `squares` as for norm. Next
// to 1, where log sqrt(squares) would keep little but that rounding, the
// sum less 1 is formed from the exact squares; outside the plain range
// from the wide sum.
double lognorm(double squares, const double* parts, int n);

// The first n parts of a quotient, each numerator over one divisor, a sum
// of squares: `plain` formed in doubles, and `wide` forming them again in
// long double. The plain ones do where the divisor lies in the plain range
// and the numerators neither overflowed nor all came near the subnormal
// numbers; else the wide ones, so that a part fits wherever the quotient
// does.
template <class F, int N> struct fraction {
    F numerators[N];
    F divisor;
};

// Returned, not stored: the plain road then keeps what it holds in
// registers across the call.
template <int N, class WIDE> [[gnu::cold, gnu::noinline]] std::array<double, N> widequotient(WIDE wide, int n) {
    auto f = wide();
    std::array<double, N> q{};
    for (int k = 0; k < n; k++) q[k] = static_cast<double>(f.numerators[k] / f.divisor);
    return q;
}

// `size` the sum of the magnitudes of the numerators, infinite or NaN
// where one is.
inline bool plainquotient(double size, double divisor) {
    // both tested, and one branch taken on the two
    bool plainsize = withinbits(size, 0x1p-968, 0x1.fffffffffffffp1023), plaindivisor = plainsquares(divisor);
    return plainsize & plaindivisor;
}

template <int N, class WIDE>
[[gnu::always_inline]] inline void quotientparts(const fraction<double, N>& plain, WIDE wide, double* q, int n) {
    double size = std::fabs(plain.numerators[0]);
    for (int k = 1; k < n; k++) size += std::fabs(plain.numerators[k]);
    if (plainquotient(size, plain.divisor)) [[likely]] {
        for (int k = 0; k < n; k++) q[k] = plain.numerators[k] / plain.divisor;
        return;
    }
    std::array<double, N> parts = widequotient<N>(wide, n);
    for (int k = 0; k < n; k++) q[k] = parts[k];
}

// A number as the sum hi + lo of two doubles, lo the rounding of hi: the
// sums and products below are exact (but where a product's rounding falls
// below the smallest subnormal).
struct twofold {
    double hi, lo;
};

inline twofold fastsum(double a, double b) {  // |a| >= |b|, or a = 0
    double s = a + b;
    return {s, b - (s - a)};
}

inline twofold exactsum(double a, double b) {
    double s = a + b, back = s - a;
    return {s, (a - (s - back)) + (b - back)};
}

inline twofold exactproduct(double a, double b) {
    double p = a * b;
    return {p, std::fma(a, b, -p)};
}

// Logarithms, angles and norms past the digits of a double. A power or an
// exponential multiplies its logarithm or angle by the exponent, and the
// rounding of a double with it: these carry the rest as well.
//
// A number as hi + lo: twice the digits of a double where lo is the
// rounding of hi, and the range of long double where hi is 0, as for an
// angle far below the smallest double.
struct splitnumber {
    double hi;
    long double lo;
};

// The exponent of 2 of the lowest bit set in a finite x; INT32_MAX for 0.
inline int lowestbit(double x) {
    uint64_t bits = std::bit_cast<uint64_t>(x) & ~(uint64_t{1} << 63);
    int field = static_cast<int>(bits >> 52);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    if (bits == 0) return INT32_MAX;
    if (field == 0) return -1074 + std::countr_zero(mantissa);
    return field - 1075 + std::countr_zero(mantissa | uint64_t{1} << 52);
}

// The sum of the squares of n finite parts, exactly, in units of 2^(2
// unit), for a unit not above the lowest bit of any part.
wideinteger squaresof(const double* parts, int n, int unit);

// The sum of the squares of the nx finite parts x less that of the ny
// parts y, exactly: its sign, -1, 0 or 1, and into difference its value
// in long double, whose range holds it.
int squaresdifference(const double* x, int nx, const double* y, int ny, long double& difference);

// ln |a + bi| for finite a, b not both 0, and the angle atan2(b, a) (pi on
// the negative real axis, whatever the sign of a zero b), each to some
// 2^-104 of itself. A real base x is x + 0i.
splitnumber preciselognorm(double a, double b);
splitnumber preciseangle(double b, double a);

// u x, the rounding of the product kept in lo; an infinite product has no
// rest. An x held in lo alone is split again: its product may reach the
// doubles.
inline splitnumber splitproduct(splitnumber x, double u) {
    if (x.hi == 0) {
        double high = static_cast<double>(x.lo);
        twofold p = exactproduct(high, u);
        return {p.hi, p.lo + (x.lo - high) * u};
    }
    twofold p = exactproduct(x.hi, u);
    if (!std::isfinite(p.hi)) return {p.hi, 0};
    return {p.hi, p.lo + x.lo * u};
}

inline splitnumber splitsum(splitnumber x, splitnumber y) {
    twofold s = exactsum(x.hi, y.hi);
    if (!std::isfinite(s.hi)) return {s.hi, 0};
    return {s.hi, s.lo + x.lo + y.lo};
}

inline long double splitvalue(splitnumber x) { return x.hi + x.lo; }

// Past some 2^40 radians twice the digits no longer hold the last bit of
// an angle y c. For z = a + bi other than 0 and w = u + vi, finite, the
// exponent t = u ln|z| - v arg z and the angle phi = v ln|z| + u arg z of
// z^w, phi reduced modulo 2 pi to [-pi, pi], each as hi + lo, from ln|z|
// and arg z to 1408 bits: right to the last bit of a double however large
// u and v are; a whole number of turns of an axis or a diagonal gives 0
// exactly, and a part below 2^-1100 of the other comes in by the quotient
// of the parts, in lo. The last base's logarithm and angle are kept per
// thread.
void hugepower(double a, double b, double u, double v, splitnumber& t, splitnumber& phi);

// The norm of n finite parts reduced modulo 2 pi to [-pi, pi], from their
// exact squares: the angle of a hypercomplex exponential.
splitnumber turnednorm(const double* parts, int n);

// The sine and cosine of hi + lo: in long double up to an angle of 4;
// past it those of hi from the library, whose reduction is exact for
// every double however large, turned by lo.
void splitsincos(splitnumber angle, long double& sine, long double& cosine);

// The norm of n parts as hi + lo, for parts whose squares lie in the plain
// range: every square split exactly, the sum carried to twice the digits.
splitnumber precisenorm(const double* parts, int n);

// Conversions between cartesian components and (magnitude, angles); safe in place.
void polarcomplex(double* destination, const double* source);
void cartesiancomplex(double* destination, const double* source);
void polarquat(double* destination, const double* source);
void cartesianquat(double* destination, const double* source);
void polarocto(double* destination, const double* source);
void cartesianocto(double* destination, const double* source);
// The components of a polar literal: magnitude and angles, 2, 4 or 8 parts.
void cartesianpolar(double* components, const double* written, int parts, bool degrees);

// The sign of the first part that is not 0 (NaN counts as positive), with
// the comparisons it took added to flops.
double orderingsign(const double* parts, int count, double& flops);
double csgnquat(double p0, double p1, double p2, double p3);
double csgnocto(double p0, double p1, double p2, double p3, double p4, double p5, double p6,
                double p7);
double contradict_c(const element* e);
double contradict_q(const element* e);
double contradict_o(const element* e);

// The error word of the gamma and binomial kernels, one per thread; constant
// initialised, so that reading it needs no initialisation wrapper.
extern constinit thread_local int aplerr;
double factor(double x);
double binom(double k, double n);
void gammax(const double* z, double* result, int unused, double tolerance);
void binomC(const double* k, const double* n, double* result, double tolerance);
double NaN();
