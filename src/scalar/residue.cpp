// RESIDUE: L modulo R, the modulus always the right operand. Integers and
// reals take the floored residue (the sign of the modulus; a zero modulus
// leaves L); every pair with a complex element the Gaussian residue, L less
// the modulus times the complex floor of the quotient. No tolerance.
#include <bit>
#include <cmath>
#include <cstdint>

#include "scalar/algebra.h"
#include "scalar/residue.h"
#include "tavrin/math.h"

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
complexvalue complexfloor(complexvalue q, double& flops) {
    complexvalue f{floorexact(q.re), floorexact(q.im)};
    flops += 5;
    double fx = q.re - f.re, fy = q.im - f.im;
    double sum = fx + fy;
    if (sum >= 1 || std::isnan(sum)) {
        if (fx >= fy)
            f.re += 1;
        else
            f.im += 1;
        flops += 7;
    }
    return f;
}

// M · F, a NaN part of the general product made +inf.
complexvalue modulustimes(complexvalue m, complexvalue f, double& flops) {
    if (m.im == 0 && f.im == 0) {
        flops += 1;
        return {m.re * f.re, 0};
    }
    if (m.im == 0) {
        flops += 2;
        return {m.re * f.re, m.re * f.im};
    }
    if (f.im == 0) {
        flops += 2;
        return {m.re * f.re, m.im * f.re};
    }
    flops += 6;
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
    complexvalue p = modulustimes(m, complexfloor(q, flops), flops);
    flops += 2;
    return {l.re - p.re, l.im - p.im};
}

complexvalue complexbyreal(complexvalue l, double m, double& flops) {
    flops += 2;
    complexvalue f = complexfloor({l.re / m, l.im / m}, flops);
    flops += 4;
    return {l.re - f.re * m, l.im - f.im * m};
}

complexvalue realbycomplex(double x, complexvalue m, double& flops) {
    complexvalue q = quotient(realbycomplexterms<double>(x, m.re, m.im),
                              [=] { return realbycomplexterms<long double>(x, m.re, m.im); });
    flops += 8;
    complexvalue p = modulustimes(m, complexfloor(q, flops), flops);
    flops += 1;
    return {x - p.re, -p.im};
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
// bits, or is a power of two as large: a small floor, a whole modulus. The
// plain difference is then rounded once.
inline bool exactproduct(double f, double m) {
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

// A zero residue comes out +0: the floor keeps the sign of a zero quotient,
// so that a zero x less a zero product is never -0 less +0.
inline double realresidue(double x, double m) {
    double f = floorexact(x / m);
    if (exactproduct(f, m)) {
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
