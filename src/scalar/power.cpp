// POWER: L to the power R. An integer power of 2 up to 30 is a shift; the
// exponents one half and one third take the square and the cube root; a
// negative real base with a fractional real exponent gives the principal
// complex value, and with a complex exponent the power of the base as a
// complex number. A complex number to an integral power of moderate size is
// a product of squares, exact where the products are. No pair is a domain
// error. Where the magnitude of a complex result overflows a double, its
// parts are taken in long double, so that a part that fits beside an
// infinite one is kept.
#include <cmath>
#include <complex>
#include <cstdint>

#include "scalar/power.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double ONETHIRD = 0.3333333333333333;

// M (cos phi + i sin phi) for a finite M, the two flushed first; a sine is
// kept where phi is as small: it is then phi itself, no noise.
inline complexvalue polarvalue(double magnitude, double phi) {
    return {flushed(std::cos(phi)) * magnitude, flushedsine(std::sin(phi), phi) * magnitude};
}

// A power e^t (cos phi + i sin phi) by its exponent t and angle phi, in
// double or, where e^t overflows a double, in long double.
template <class F> struct polarexponent {
    F t, phi;
};

template <class F> polarexponent<F> realbase(F x, F u, F v) {
    F logarithm = std::log(x);
    return {u * logarithm, logarithm * v};
}

template <class F> F logmagnitude(F a, F b) { return std::log(std::sqrt(b * b + a * a)); }

// Whether the modulus of a + bi holds in double (a NaN is left to the
// double form); elsewhere the power is taken in long double, whose range
// holds the squares of every double.
inline bool plainmodulus(complexvalue z) {
    double squares = z.im * z.im + z.re * z.re;
    return plainsquares(squares) || std::isnan(squares);
}

template <class F> polarexponent<F> complexbase(F a, F b, F e) {
    return {logmagnitude(a, b) * e, zeroangle(b, a) * e};
}

template <class F> polarexponent<F> complexbase(F a, F b, F u, F v) {
    F logarithm = logmagnitude(a, b), theta = zeroangle(b, a);
    return {logarithm * u - theta * v, logarithm * v + theta * u};
}

// A unit value times a magnitude past the doubles, rounded once; 0 stays 0.
inline double widepart(long double unit, long double magnitude) {
    return unit == 0 ? 0.0 : static_cast<double>(unit * magnitude);
}

// e^t (cos phi + i sin phi) from the exponent in long double, whose range
// holds e^t and whose angle keeps its digits next to the positive real
// axis: each part is its own unit times e^t and may fit. The unit values
// are flushed as in the double form.
inline complexvalue widepolar(polarexponent<long double> w) {
    long double e = std::exp(w.t);
    return {widepart(flushed(std::cos(w.phi)), e), widepart(flushedsine(std::sin(w.phi), w.phi), e)};
}

// The same from the exponent in double; where e^t overflows, the exponent
// is taken again in long double (wide()).
template <class WIDE> complexvalue exppolar(polarexponent<double> p, WIDE wide) {
    double magnitude = std::exp(p.t);
    if (magnitude != HUGE_VAL) return polarvalue(magnitude, p.phi);
    return widepolar(wide());
}

// An integral power of a complex number by repeated squaring in long
// double, rounded once: exact where the products are, and with no
// intermediate overflow where the result fits. |n| is moderate up to 2^10:
// the chain's relative error is at most (|n| - 1) times that of one long
// double product, which keeps it within an ulp of the power's magnitude;
// past that, and for a base with a part that is not finite, the logarithmic
// form stands.
constexpr double MODERATE = 1024;

struct widecomplex {
    long double re, im;
};

inline widecomplex product(widecomplex x, widecomplex y) {
    return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

// (a - b)(a + b) does not cancel as a^2 - b^2 does where |a| is next to |b|.
inline widecomplex square(widecomplex x) { return {(x.re - x.im) * (x.re + x.im), (x.re + x.re) * x.im}; }

widecomplex squaring(widecomplex z, unsigned n) {
    for (; (n & 1) == 0; n >>= 1) z = square(z);
    widecomplex result = z;
    while (n >>= 1) {
        z = square(z);
        if (n & 1) result = product(result, z);
    }
    return result;
}

// A negative exponent takes the reciprocal of the power, whose rounding adds
// to the chain's once. False where long double overflows on the way (a NaN
// part): the logarithmic form settles those.
bool integralpower(complexvalue z, double e, complexvalue& result) {
    widecomplex p = squaring({z.re, z.im}, static_cast<unsigned>(std::fabs(e)));
    if (e < 0) {
        long double d = p.re * p.re + p.im * p.im;
        p = {p.re / d, -p.im / d};
    }
    result = {static_cast<double>(p.re) + 0.0, static_cast<double>(p.im) + 0.0};  // no -0 of the chain's signs
    return !std::isnan(result.re) && !std::isnan(result.im);
}

// The principal square root, to an ulp or two at every magnitude with no
// square to overflow or underflow; a zero imaginary part counts as +0, so
// that a negative real gives +i sqrt|a| as its angle pi does.
inline complexvalue principalroot(complexvalue z) {
    std::complex<double> r = std::sqrt(std::complex<double>(z.re, z.im == 0 ? 0.0 : z.im));
    return {r.real(), r.imag()};
}

// z^e for a real e: 1 for e = 0 as for every real base. The exponent is
// looked at first, so that a fractional one costs a test or two.
complexvalue complexpower(complexvalue z, double e) {
    double n = std::fabs(e);
    if (n <= MODERATE && (n == static_cast<int>(n) || e == 0.5)) {
        if (e == 0) return {1.0, 0.0};
        complexvalue v;
        if (std::isfinite(z.re) && std::isfinite(z.im)) {
            if (e == 0.5) return principalroot(z);
            if (integralpower(z, e, v)) return v;
        }
    }
    auto wide = [&] { return complexbase<long double>(z.re, z.im, e); };
    if (!plainmodulus(z)) return widepolar(wide());
    return exppolar(complexbase(z.re, z.im, e), wide);
}

// z^w; a w with a zero imaginary part is a real exponent.
complexvalue complexpower(complexvalue z, complexvalue w) {
    if (w.im == 0) return complexpower(z, w.re);
    auto wide = [&] { return complexbase<long double>(z.re, z.im, w.re, w.im); };
    if (!plainmodulus(z)) return widepolar(wide());
    return exppolar(complexbase(z.re, z.im, w.re, w.im), wide);
}

// (-1)^e = cos(e pi) + i sin(e pi): e is taken modulo 2, then as the
// nearest quarter turn k/2 and a rest of at most 1/4, both exact, so that
// a part near 0 keeps its digits however large e is, and a half-integer
// gives an exact 0: no part is noise, none is flushed.
inline complexvalue halfturns(double e) {
    double r = std::fmod(e, 2.0);
    if (std::isnan(r)) return {r, r};
    double k = std::nearbyint(r + r);
    double s, c;
    sincos((r - k * 0.5) * PI, &s, &c);
    switch (static_cast<int>(k) & 3) {
    case 0: return {c, s};
    case 1: return {0 - s, c};  // +0 where s is 0
    case 2: return {-c, 0 - s};
    default: return {s, -c};
    }
}

// A complex power whose imaginary part is exactly 0 is stored as a real.
inline uint32_t demoted(complexvalue v, element& out) {
    if (v.im == 0) {
        out.kind = REAL;
        out.value.real = v.re;
        return HASREAL;
    }
    writecomplex(out, v);
    return HASCOMPLEX;
}

inline uint32_t realresult(double value, element& out, pair_context& pc) {
    out.kind = REAL;
    out.value.real = value;
    pc.flops += 1;
    return HASREAL;
}

// A real base x, a real exponent e: the cube root for one third exactly,
// the principal value for a negative base and a fractional (or NaN)
// exponent, the square root for one half.
uint32_t realpower(double x, double e, element& out, pair_context& pc) {
    if (e == ONETHIRD) return realresult(std::cbrt(x), out, pc);
    if (x < 0 && !(e == std::floor(e))) {
        // |x|^e from pow, which keeps the digits that exp(e log|x|) loses;
        // where it overflows, each part is its own unit times |x|^e taken in
        // long double, which may fit
        complexvalue unit = halfturns(e);
        double magnitude = std::pow(std::fabs(x), e);
        if (magnitude == HUGE_VAL) {
            long double wide = std::pow(static_cast<long double>(std::fabs(x)), static_cast<long double>(e));
            writecomplex(out, {widepart(unit.re, wide), widepart(unit.im, wide)});
        } else {
            writecomplex(out, {unit.re * magnitude, unit.im * magnitude});
        }
        pc.flops += 9;
        return HASCOMPLEX;
    }
    if (e == 0.5) return realresult(std::sqrt(x), out, pc);
    return realresult(std::pow(x, e), out, pc);
}

}  // namespace

template <uint32_t KL, uint32_t KR>
uint32_t PowerRule::pair(const element& l, const element& r, element& out, pair_context& pc) {
    constexpr bool plain = KL != COMPLEX && KR != COMPLEX;
    // The form is written for an integer pair always, for an integer with
    // a real but in the extension by a right scalar, never for two reals or
    // a complex operand. The attributes come from the scalar, or in the
    // same-rank case from the base.
    bool rightscalar = pc.shape.orientation == PAIR_RIGHTSCALAR;
    bool writesform = (KL == INTEGER && KR == INTEGER) || (plain && KL != KR && !rightscalar);
    if (writesform) {
        out.form = FORM_NUMBER;
        out.attributes = (rightscalar ? r : l).attributes & 0x3EFF;
    }
    if constexpr (KL == INTEGER && KR == INTEGER) {
        int64_t b = l.value.integer, n = r.value.integer;
        if (b == 2 && n >= 1 && n <= 30) {
            out.kind = REAL;
            out.value.real = static_cast<double>(int64_t{1} << n);
            return HASREAL;
        }
        return realresult(std::pow(static_cast<double>(b), static_cast<double>(n)), out, pc);
    } else if constexpr (plain && KR == INTEGER) {
        return realresult(std::pow(l.value.real, static_cast<double>(r.value.integer)), out, pc);
    } else if constexpr (plain) {
        return realpower(realof<KL>(l), r.value.real, out, pc);
    } else if constexpr (KL != COMPLEX) {
        // a negative base, or a real exponent, is taken as the complex x + 0i
        double x = realof<KL>(l);
        complexvalue w = complexof<KR>(r);
        pc.flops += 8;
        if (x < 0 || w.im == 0) return demoted(complexpower({x, 0.0}, w), out);
        auto wide = [&] { return realbase<long double>(x, w.re, w.im); };
        return demoted(exppolar(realbase(x, w.re, w.im), wide), out);
    } else if constexpr (KR != COMPLEX) {
        pc.flops += 14;
        return demoted(complexpower(complexof<KL>(l), realof<KR>(r)), out);
    } else {
        pc.flops += 18;
        return demoted(complexpower(complexof<KL>(l), complexof<KR>(r)), out);
    }
}

DYADIC_FRAME_INSTANCES(PowerRule);

void power(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<PowerRule>(top, instruction, quads, copy);
}
