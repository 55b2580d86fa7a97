// The algebra that MULTIPLY and DIVIDE share: the products of the units
// e0 .. e7 and the products and quotients of hypercomplex numbers taken
// over the parts each operand has, never widened with zeros.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "tavrin/math.h"

// e_i times e_j is sign * e_k, written sign * (k + 1); e0 is the unit.
constexpr int8_t UNITS[7][7] = {
    {-1, +4, -3, +6, -5, -8, +7}, {-4, -1, +2, +7, +8, -5, -6}, {+3, -2, -1, +8, -7, +6, -5},
    {-6, -7, -8, -1, +2, +3, +4}, {+5, -8, +7, -2, -1, -4, +3}, {+8, +5, -6, -3, +4, -1, -2},
    {-7, +6, +5, -4, -3, +2, -1}};

constexpr int unitproduct(int i, int j) {
    if (i == 0) return j + 1;
    if (j == 0) return i + 1;
    return UNITS[i - 1][j - 1];
}

// The first na parts of a times the first nb parts of b, into n parts.
// Part k sums its terms in the order of a's parts, then b's.
inline void hyperproduct(const double* a, int na, const double* b, int nb, double* out, int n) {
    bool started[8] = {};
    for (int k = 0; k < n; k++) out[k] = 0.0;
    for (int i = 0; i < na; i++)
        for (int j = 0; j < nb; j++) {
            int unit = unitproduct(i, j);
            int k = std::abs(unit) - 1;
            double term = unit < 0 ? -(a[i] * b[j]) : a[i] * b[j];
            out[k] = started[k] ? out[k] + term : term;
            started[k] = true;
        }
}

// The numerator of part k of l / r is the part k of l times the conjugate
// of r: l_k r_0 - l_0 r_k, then three pairs l_a r_b - l_b r_a (part 0: the
// sum of l_i r_i). Terms are summed in this order.
constexpr int8_t QUOTIENTPAIRS[8][3][2] = {
    {},         {{3, 2}, {5, 4}, {6, 7}}, {{1, 3}, {6, 4}, {7, 5}}, {{2, 1}, {5, 6}, {7, 4}},
    {{1, 5}, {2, 6}, {3, 7}}, {{4, 1}, {2, 7}, {6, 3}}, {{4, 2}, {3, 5}, {7, 1}}, {{1, 6}, {4, 3}, {5, 2}}};

// Sums sign * l_i * r_j into a numerator when l has part i and r part j,
// in the floating type F.
template <class F> struct numerator {
    const double* l;
    int nl;
    const double* r;
    int nr;
    F sum = 0;
    bool started = false;
    void add(int sign, int i, int j) {
        if (i >= nl || j >= nr) return;
        F term = static_cast<F>(l[i]) * r[j];
        if (sign < 0) term = -term;
        sum = started ? sum + term : term;
        started = true;
    }
};

// The numerators and the divisor of a / (c + di), of (a + bi) / (c + 0i)
// and of (a + bi) / (c + di), in F, for quotientparts.
template <class F> fraction<F, 2> realbycomplexterms(F a, F c, F d) { return {{a * c, -(a * d)}, c * c + d * d}; }

template <class F> fraction<F, 2> complexbyrealterms(F a, F b, F c) { return {{a * c, b * c}, c * c}; }

template <class F> fraction<F, 2> complexbycomplexterms(F a, F b, F c, F d) {
    return {{b * d + a * c, c * b - a * d}, c * c + d * d};
}

// The first nl parts of l divided by the first nr parts of r (nr > 1), in
// F, into n parts: each numerator divided by the norm of r, which is
// returned, with the sum of the numerators' magnitudes in size.
template <class F>
[[gnu::always_inline]] inline F hyperparts(const double* l, int nl, const double* r, int nr, double* out, int n,
                                           F& size) {
    F norm = static_cast<F>(r[0]) * r[0];
    for (int j = 1; j < nr; j++) norm += static_cast<F>(r[j]) * r[j];
    size = 0;
    for (int k = 0; k < n; k++) {
        numerator<F> part{l, nl, r, nr};
        if (k == 0) {
            for (int i = 0; i < 8; i++) part.add(+1, i, i);
        } else {
            part.add(+1, k, 0);
            part.add(-1, 0, k);
            for (const auto& pair : QUOTIENTPAIRS[k]) {
                part.add(+1, pair[0], pair[1]);
                part.add(-1, pair[1], pair[0]);
            }
        }
        out[k] = static_cast<double>(part.sum / norm);
        size += std::fabs(part.sum);
    }
    return norm;
}

[[gnu::cold, gnu::noinline]] inline void widehyperquotient(const double* l, int nl, const double* r, int nr,
                                                           double* out, int n) {
    long double size;
    hyperparts(l, nl, r, nr, out, n, size);
}

// The quotient in doubles, and again in long double where a numerator or
// the norm left the plain range; out is neither l nor r.
[[gnu::always_inline]] inline void hyperquotient(const double* l, int nl, const double* r, int nr, double* out, int n) {
    double size;
    double norm = hyperparts(l, nl, r, nr, out, n, size);
    if (!plainquotient(size, norm)) [[unlikely]]
        widehyperquotient(l, nl, r, nr, out, n);
}
