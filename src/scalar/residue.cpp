// RESIDUE: L modulo R, the modulus always the right operand. Integers and
// reals take the floored residue (the sign of the modulus; a zero modulus
// leaves L); every pair with a complex element the Gaussian residue, L less
// the modulus times the complex floor of the quotient. No tolerance.
//
// The Gaussian residue is that of the stored doubles taken exactly, up to
// its last rounding: the complex floor of the rounded quotient where it is
// certainly that of the exact one, with the products of the remainder
// exact; elsewhere (a fraction next to a boundary of the floor's rule, a
// quotient past 2^52, a modulus past the plain range) the whole residue in
// integers, so that it lies inside the modulus whatever the quotient.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "algebra.h"
#include "residue.h"
#include "tavrin/math.h"
#include "tavrin/wideinteger.h"

namespace {

struct complexvalue {
    double re, im;
};

inline complexvalue complexof(const element& e) { return {e.value.complex_[0], e.value.complex_[1]}; }

template <uint32_t K> inline double realof(const element& e) {
    if constexpr (K == INTEGER) return static_cast<double>(e.value.integer);
    else return e.value.real;
}

// Doubles of this magnitude and more are whole.
constexpr double WHOLE = 0x1p52;

// The largest integral double not above x, keeping the sign of a zero;
// magnitudes of 2^52 and more, infinities and NaN are already integral.
inline double floorexact(double x) {
    if (!(std::fabs(x) < WHOLE)) return x;
    double t = static_cast<double>(static_cast<int64_t>(x));
    if (t > x) t -= 1;
    return t == 0 ? std::copysign(0.0, x) : t;
}

// The complex floor of q: both parts floored, and one raised by 1 when the
// fractions add up to 1 or more (or to NaN): the real part when its
// fraction is the larger or equal one.
//
// certain tells whether it is also the floor of the exact quotient: every
// fraction, their sum against 1 and, where a part is raised, one against
// the other lie farther from the boundary of the rule than the rounding of
// q (below 6 units of the last place of its larger part) and that of the
// fractions; a quotient of 2^52 or more, infinite or NaN, never is.
[[gnu::always_inline]] inline complexvalue complexfloor(complexvalue q, double& flops, bool& certain) {
    complexvalue f{floorexact(q.re), floorexact(q.im)};
    flops += 5;
    double fx = q.re - f.re, fy = q.im - f.im;
    double sum = fx + fy;
    double margin = 0x1p-48 * (1 + std::fabs(q.re) + std::fabs(q.im));
    certain = (margin < 0x1p4) & (fx >= margin) & (fy >= margin) & (1 - fx >= margin) & (1 - fy >= margin) &
              (std::fabs(sum - 1) >= margin) & ((sum < 1) | (std::fabs(fx - fy) >= margin));
    if (sum >= 1 || std::isnan(sum)) {
        if (fx >= fy)
            f.re += 1;
        else
            f.im += 1;
        flops += 7;
    }
    return f;
}

// M · F, a NaN part of the general product made +inf, and its weight.
inline double productweight(complexvalue m, complexvalue f) {
    constexpr double WEIGHTS[3] = {1, 2, 6};  // by the imaginary parts not 0
    return WEIGHTS[(m.im != 0) + (f.im != 0)];
}

complexvalue modulustimes(complexvalue m, complexvalue f) {
    if (m.im == 0 && f.im == 0) return {m.re * f.re, 0};
    if (m.im == 0) return {m.re * f.re, m.re * f.im};
    if (f.im == 0) return {m.re * f.re, m.im * f.re};
    complexvalue p{m.re * f.re - m.im * f.im, m.re * f.im + m.im * f.re};
    if (std::isnan(p.re)) p.re = INFINITY;
    if (std::isnan(p.im)) p.im = INFINITY;
    return p;
}

// The quotient of a residue, its parts formed without overflow.
template <class WIDE> complexvalue quotient(const fraction<double, 2>& plain, WIDE wide) {
    double q[2];
    quotientparts(plain, wide, q, 2);
    return {q[0], q[1]};
}

// x as hi + lo, hi of 26 bits and lo of 27: times an integer below 2^26
// each is exact (for |x| below 2^996).
inline twofold halves(double x) {
    double t = x * 0x1.0000002p27;  // 2^27 + 1
    double hi = t - (t - x);
    return {hi, x - hi};
}

// Half the gap between |x| and the double below it, the nearer midpoint.
inline double halfgap(double x) {
    double magnitude = std::fabs(x);
    double below = std::bit_cast<double>(std::bit_cast<uint64_t>(magnitude) - 1);
    return 0.5 * (magnitude - below);
}

// Whether r.hi is r.hi + r.lo, off by at most error, rounded once: the
// exact value and r.hi + r.lo then lie on one side of every midpoint
// between doubles. A 0 is certain only where nothing was rounded.
inline bool roundedonce(twofold r, double error) {
    double margin = std::fabs(r.lo) + error;
    return r.hi == 0 ? margin == 0 : margin < halfgap(r.hi);
}

// The same sum with the rests gathered by exact sums too, so that only the
// last two additions below the result's last bit are rounded: for the
// sums that lie too near a midpoint for the plain road.
[[gnu::cold, gnu::noinline]] double gatheredsum(twofold t, twofold u, twofold p, twofold s, bool& once) {
    twofold x = exactsum(t.lo, u.lo), y = exactsum(p.lo, s.lo), z = exactsum(x.hi, y.hi);
    double small = (z.lo + x.lo) + y.lo;
    twofold top = exactsum(u.hi, z.hi);
    double rest = top.lo + small;
    twofold r = exactsum(top.hi, rest);
    once = roundedonce(r, 0x1.01p-52 * ((std::fabs(z.lo) + std::fabs(x.lo)) + std::fabs(y.lo)) +
                              0x1p-53 * std::fabs(rest));
    return r.hi;
}

// a + p + s for exact products p and s as hi + lo. The rests of the exact
// sums and the products' low parts (which in a split product are as large
// as 2^-27 of it) are summed in doubles, off by at most 2^-52 of their
// magnitudes; where that leaves the rounding of the sum in doubt they are
// gathered exactly, and once tells whether even that leaves it certain.
inline double productsum(double a, twofold p, twofold s, bool& once) {
    twofold t = exactsum(a, p.hi), u = exactsum(t.hi, s.hi);
    twofold r = exactsum(u.hi, (t.lo + u.lo) + (p.lo + s.lo));
    double error = 0x1.01p-52 * ((std::fabs(t.lo) + std::fabs(u.lo)) + (std::fabs(p.lo) + std::fabs(s.lo)));
    if (roundedonce(r, error)) [[likely]]
        return r.hi;
    bool certain;
    double sum = gatheredsum(t, u, p, s, certain);
    once &= certain;
    return sum;
}

// x g for an integer x below 2^26, as the products of g's halves.
inline twofold halvesproduct(double x, twofold g) { return {x * g.hi, x * g.lo}; }

// 2^k for k from -1074 to 1023, without a library call.
inline double powerof2(int k) {
    if (k < -1022) return std::bit_cast<double>(uint64_t{1} << (k + 1074));
    return std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
}

// The integers of the exact residue in a width Z: a built-in integer where
// the parts' bits span few enough for every product and sum, else a wide
// integer. x / 2^unit, below 2^62 in a built-in one: exact, whether 2^-unit
// fits a double or not.
template <class Z> [[gnu::always_inline]] inline Z integerof(double x, int unit) {
    double whole = unit >= -1023 ? x * powerof2(-unit) : x * powerof2(1023) * powerof2(-unit - 1023);
    return static_cast<Z>(whole);
}
template <> wideinteger integerof<wideinteger>(double x, int unit) { return scaledinteger(x, unit); }

// The product of a double and a power of 2 is exact where it is
// representable, and the residue is: a multiple of 2^unit below |M|.
template <class Z> double doubleof(const Z& z, int unit) { return static_cast<double>(z) * powerof2(unit); }
template <> double doubleof<wideinteger>(const wideinteger& z, int unit) { return scaleddouble(z, unit); }

template <class Z> void floordivide(Z x, Z d, Z& q, Z& r) {
    q = x / d;
    r = x % d;
    if (r < 0) {
        r += d;
        q -= 1;
    }
}

// In 64 bits the quotients stay below 2^31, so that the quotient of the
// doubles is within one of the floor: a division of doubles and a step
// instead of the slower one of integers.
template <> [[gnu::always_inline]] inline void floordivide(int64_t x, int64_t d, int64_t& q, int64_t& r) {
    q = static_cast<int64_t>(floorexact(static_cast<double>(x) / static_cast<double>(d)));
    r = x - q * d;
    if (r < 0) {
        r += d;
        q--;
    } else if (r >= d) {
        r -= d;
        q++;
    }
}

template <class Z> int compare(Z x, Z y) { return (x > y) - (x < y); }

// With the parts as integers times 2^unit: the floor of the quotient L
// conj(M) / |M|^2 from the floored remainders of its parts, raised by the
// rule of the complex floor, and L - M F, rounded once.
template <class Z> complexvalue wholeresidue(complexvalue l, complexvalue m, int unit) {
    Z a = integerof<Z>(l.re, unit), b = integerof<Z>(l.im, unit);
    Z g = integerof<Z>(m.re, unit), h = integerof<Z>(m.im, unit);
    Z divisor = g * g + h * h, fx, fy, rx, ry;
    floordivide(a * g + b * h, divisor, fx, rx);
    floordivide(b * g - a * h, divisor, fy, ry);
    if (compare(rx + ry, divisor) >= 0) {
        const Z one = integerof<Z>(1, 0);
        if (compare(rx, ry) >= 0)
            fx = fx + one;
        else
            fy = fy + one;
    }
    return {doubleof(a - (g * fx - h * fy), unit), doubleof(b - (g * fy + h * fx), unit)};
}

// The exact residue into r, in the narrowest width that holds it: 64 bits
// where the parts span at most 30 bits (every product and sum then within
// 2^62), 128 where they span 62. False for an infinite or NaN part and a
// zero modulus, which keep the rules' IEEE result.
[[gnu::noinline]] bool exactresidue(complexvalue l, complexvalue m, complexvalue& r) {
    bool finite = std::isfinite(l.re) && std::isfinite(l.im) && std::isfinite(m.re) && std::isfinite(m.im);
    if (!finite || (m.re == 0 && m.im == 0)) return false;
    int unit = std::min(std::min(lowestbit(l.re), lowestbit(l.im)), std::min(lowestbit(m.re), lowestbit(m.im)));
    double largest = std::max(std::max(std::fabs(l.re), std::fabs(l.im)), std::max(std::fabs(m.re), std::fabs(m.im)));
    int top = static_cast<int>(std::bit_cast<uint64_t>(largest) >> 52) - 1023;  // -1023 below the normals
    int span = top - unit + 1;
    if (span <= 30)
        r = wholeresidue<int64_t>(l, m, unit);
    else if (span <= 62)
        r = wholeresidue<__int128>(l, m, unit);
    else
        r = wholeresidue<wideinteger>(l, m, unit);
    return true;
}

// A zero part takes the sign the rules' formula gives it; where the
// formula misses the zero, +0.
[[gnu::noinline]] complexvalue keptzeros(complexvalue r, complexvalue formula) {
    if (r.re == 0) r.re = formula.re == 0 ? formula.re : 0.0;
    if (r.im == 0) r.im = formula.im == 0 ? formula.im : 0.0;
    return r;
}

// L - M F, given the rounded quotient's floor F and whether it is certain,
// again from exact products where it is and the modulus lies in the plain
// range, which keeps the products from over- and underflow; elsewhere, and
// where the sum of the products' parts lies too near a midpoint between
// doubles to be certain of its rounding, the exact residue. FORMULA gives L - M F as the rules form it: the result
// where the parts are not finite or the modulus is 0, and the sign of a
// zero part.
template <class FORMULA>
[[gnu::always_inline]] inline complexvalue remainder(complexvalue l, complexvalue m, complexvalue f, bool certain,
                                                     FORMULA formula) {
    complexvalue r;
    bool once = certain && plainsquares(m.re * m.re + m.im * m.im);
    if (once) [[likely]] {
        if (m.im == 0) {
            r = {std::fma(-f.re, m.re, l.re), std::fma(-f.im, m.re, l.im)};
        } else if (std::fabs(f.re) < 0x1p26 && std::fabs(f.im) < 0x1p26) [[likely]] {
            twofold g = halves(m.re), h = halves(m.im);
            r = {productsum(l.re, halvesproduct(-f.re, g), halvesproduct(f.im, h), once),
                 productsum(l.im, halvesproduct(-f.im, g), halvesproduct(-f.re, h), once)};
        } else {  // the products split by fused multiply-adds
            r = {productsum(l.re, exactproduct(-f.re, m.re), exactproduct(f.im, m.im), once),
                 productsum(l.im, exactproduct(-f.im, m.re), exactproduct(-f.re, m.im), once)};
        }
    }
    if (!once && !exactresidue(l, m, r)) {
        return formula();
    }
    if (r.re == 0 || r.im == 0) [[unlikely]]
        return keptzeros(r, formula());
    return r;
}

[[gnu::always_inline]] inline complexvalue complexbycomplex(complexvalue l, complexvalue m, double& flops) {
    complexvalue q;
    if (m.im == 0) {
        q = {l.re / m.re, l.im / m.re};
        flops += l.im == 0 ? 1 : 5;
    } else {
        q = quotient(complexbycomplexterms<double>(l.re, l.im, m.re, m.im),
                     [=] { return complexbycomplexterms<long double>(l.re, l.im, m.re, m.im); });
        flops += l.im == 0 ? 7 : 11;
    }
    bool certain;
    complexvalue f = complexfloor(q, flops, certain);
    flops += productweight(m, f) + 2;
    return remainder(l, m, f, certain, [=] {
        complexvalue p = modulustimes(m, f);
        return complexvalue{l.re - p.re, l.im - p.im};
    });
}

complexvalue complexbyreal(complexvalue l, double m, double& flops) {
    flops += 2;
    complexvalue q{l.re / m, l.im / m};
    bool certain;
    complexvalue f = complexfloor(q, flops, certain);
    flops += 4;
    return remainder(l, {m, 0}, f, certain, [=] { return complexvalue{l.re - f.re * m, l.im - f.im * m}; });
}

complexvalue realbycomplex(double x, complexvalue m, double& flops) {
    complexvalue q = quotient(realbycomplexterms<double>(x, m.re, m.im),
                              [=] { return realbycomplexterms<long double>(x, m.re, m.im); });
    flops += 8;
    bool certain;
    complexvalue f = complexfloor(q, flops, certain);
    flops += productweight(m, f) + 1;
    return remainder({x, 0}, m, f, certain, [=] {
        complexvalue p = modulustimes(m, f);
        return complexvalue{x - p.re, -p.im};
    });
}

inline uint32_t complexresult(complexvalue v, element& out) {
    out.kind = COMPLEX;
    out.value.complex_[0] = v.re;
    out.value.complex_[1] = v.im;
    return HASCOMPLEX;
}

// The residue, for m not 0, is x less m times the floor f of x / m, exact
// and within the range from 0 to m, m left out, whatever the quotient.
inline bool withinmodulus(double r, double m) { return m > 0 ? r >= 0 && r < m : r <= 0 && r > m; }

// f m is exact where the floor f has no more bits than m has trailing zero
// bits, or is a power of two as large: a small floor, a whole modulus.
inline bool productisexact(double f, double m) {
    if (!(std::fabs(f) < WHOLE)) return false;
    uint64_t floor = static_cast<uint64_t>(static_cast<int64_t>(std::fabs(f)));
    int zeros = std::countr_zero(std::bit_cast<uint64_t>(m) | uint64_t{1} << 52);
    return floor <= uint64_t{1} << zeros;
}

// Other floors: the product and the difference in one rounding while the
// floor is exact; where the quotient rounded across a whole number or the
// residue rounds to m, fmod. An infinite modulus leaves no residue: NaN.
[[gnu::cold, gnu::noinline]] double fusedresidue(double x, double m, double f) {
    if (std::fabs(f) < WHOLE) {
        double r = std::fma(-f, m, x);
        if (withinmodulus(r, m)) return r == 0 ? 0.0 : r;
    }
    if (std::isinf(m)) return NAN;
    double r = std::fmod(x, m);
    if (r != 0 && (r < 0) != (m < 0)) r += m;
    if (r == m) r = std::nextafter(m, 0.0);
    return r == 0 ? 0.0 : r;
}

// Where the product is exact the plain difference is rounded once. A zero
// residue comes out +0: the floor keeps the sign of a zero quotient, so
// that a zero x less a zero product is never -0 less +0.
inline double realresidue(double x, double m) {
    double f = floorexact(x / m);
    if (productisexact(f, m)) {
        double r = x - f * m;
        if (withinmodulus(r, m)) [[likely]]
            return r;
    }
    return fusedresidue(x, m, f);
}

// Floored, in 64 bits: exact for every integer an element holds.
inline int64_t integerresidue(int64_t l, int64_t m) {
    if (m == 0 || (m > 0 && l >= 0 && l < m)) return l;
    int64_t r = l % m;
    return r != 0 && (r < 0) != (m < 0) ? r + m : r;
}

}  // namespace

template <uint32_t KL, uint32_t KR>
uint32_t ResidueRule::pair(const element& l, const element& r, element& out, pair_context& pc) {
    if constexpr (KL == INTEGER && KR == INTEGER) {
        out.kind = INTEGER;
        out.value.integer = integerresidue(l.value.integer, r.value.integer);
        return HASINTEGER;
    } else if constexpr (KL != COMPLEX && KR != COMPLEX) {
        double x = realof<KL>(l), m = realof<KR>(r);
        if (m == 0) {  // L stays as it is, in its own kind
            out.kind = KL;
            out.value = l.value;
            return kindbit(KL);
        }
        out.kind = REAL;
        out.value.real = realresidue(x, m);
        return HASREAL;
    } else if constexpr (KL == COMPLEX && KR == COMPLEX) {
        return complexresult(complexbycomplex(complexof(l), complexof(r), pc.flops), out);
    } else if constexpr (KL == COMPLEX) {
        return complexresult(complexbyreal(complexof(l), realof<KR>(r), pc.flops), out);
    } else {
        return complexresult(realbycomplex(realof<KL>(l), complexof(r), pc.flops), out);
    }
}

DYADIC_FRAME_INSTANCES(ResidueRule);

void residue(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<ResidueRule>(top, instruction, quads, copy);
}

void residue(foldrun& run) { dyadic_fold<ResidueRule>(run); }
