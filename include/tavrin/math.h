// Numeric kernels: the random generator, e^t and norms past their plain
// forms, polar and cartesian forms, signed magnitude and contradiction
// measures, gamma and binomial.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <numbers>

#include "tavrin/space.h"

// The minimal standard generator, one state per thread.
int64_t PRNGS(int64_t* state);
void SEED_PRNGS(uint32_t slot, int64_t* state, int64_t seed);
void GetSeed(int64_t* destination, const int64_t* source);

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

// The logarithm of the norm of n parts, given `squares`, the sum of their
// squares as the caller rounded it. Next to 1, where log sqrt(squares)
// would keep little but that rounding, the sum less 1 is formed from the
// exact squares; elsewhere the unscaled sum is taken as it is.
double lognorm(double squares, const double* parts, int n);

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
