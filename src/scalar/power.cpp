// POWER: L to the power R. An integer power of 2 up to 30 is a shift; the
// exponents one half and one third take the square and the cube root; a
// negative real base with a fractional real exponent gives the principal
// complex value, while with a complex exponent its logarithm is NaN. No
// pair is a domain error.
#include <cmath>
#include <cstdint>

#include "scalar/power.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double ONETHIRD = 0.3333333333333333;

// M (cosine + i sine) for a finite M, the two flushed first.
inline complexvalue polarvalue(double magnitude, double cosine, double sine) {
    return {flushed(cosine) * magnitude, flushed(sine) * magnitude};
}

// e^t (cos phi + i sin phi). Where e^t overflows, each part is its own
// unit times e^t, which may fit (a flushed unit giving 0), so that the
// part beside an infinite one is kept; a sine is kept there where phi is
// as small.
inline complexvalue exppolar(double t, double phi) {
    double magnitude = std::exp(t), cosine = std::cos(phi), sine = std::sin(phi);
    if (magnitude == HUGE_VAL) return {timesexp(flushed(cosine), t), timesexp(flushedsine(sine, phi), t)};
    return polarvalue(magnitude, cosine, sine);
}

// log |z|, the squares unscaled; where they leave the doubles (the norm
// infinite, or 0 for parts that are not), from the larger part, so that a
// power that fits is not lost.
inline double logmagnitude(complexvalue z) {
    double logarithm = std::log(std::sqrt(z.im * z.im + z.re * z.re));
    double big = std::fmax(std::fabs(z.re), std::fabs(z.im));
    if (!std::isinf(logarithm) || std::isinf(big) || big == 0) return logarithm;
    double ratio = std::fmin(std::fabs(z.re), std::fabs(z.im)) / big;
    return std::log(big) + 0.5 * std::log1p(ratio * ratio);
}

// z^e for a real e. Where the power overflows, an angle below the normal
// doubles (a base next to the positive real axis) has kept few digits: the
// imaginary part e theta |z|^e is then taken as e b e^(e log|z| - log a),
// theta being b / a to the last bit there.
inline complexvalue realexponent(complexvalue z, double theta, double logz, double e) {
    complexvalue v = exppolar(logz * e, theta * e);
    if (std::isinf(v.re) && std::fabs(theta) < 0x1p-1022 && std::fabs(theta * e) < 0x1p-26)
        v.im = timesexp(e * z.im, logz * e - std::log(z.re));
    return v;
}

// (-1)^e = cos(e pi) + i sin(e pi): e is taken modulo 2, then as the
// nearest quarter turn k/2 and a rest of at most 1/4, both exact, so that
// a part near 0 keeps its digits however large e is, and a half-integer
// gives an exact 0.
inline complexvalue halfturns(double e) {
    double r = std::fmod(e, 2.0);
    if (std::isnan(r)) return {r, r};
    double k = std::nearbyint(r + r);
    double s, c;
    sincos((r - k * 0.5) * PI, &s, &c);
    switch (static_cast<int>(k) & 3) {
    case 0: return {c, s};
    case 1: return {-s, c};
    case 2: return {-c, -s};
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
        // where it overflows, each part is its own unit times two halves of
        // it, which may fit
        complexvalue unit = halfturns(e);
        double magnitude = std::pow(std::fabs(x), e);
        if (magnitude == HUGE_VAL) {
            double half = std::pow(std::fabs(x), e * 0.5);
            auto part = [half](double u) { return u == 0 ? 0.0 : u * half * half; };
            writecomplex(out, {part(unit.re), part(unit.im)});
        } else {
            writecomplex(out, polarvalue(magnitude, unit.re, unit.im));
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
        double logarithm = std::log(realof<KL>(l));
        complexvalue w = complexof<KR>(r);
        pc.flops += 8;
        return demoted(exppolar(w.re * logarithm, logarithm * w.im), out);
    } else {
        complexvalue z = complexof<KL>(l);
        double theta = zeroangle(z.im, z.re);
        double logz = logmagnitude(z);
        if constexpr (KR != COMPLEX) {
            double e = realof<KR>(r);
            pc.flops += 14;
            return demoted(realexponent(z, theta, logz, e), out);
        } else {
            complexvalue w = complexof<KR>(r);
            pc.flops += 18;
            return demoted(exppolar(logz * w.re - theta * w.im, logz * w.im + theta * w.re), out);
        }
    }
}

DYADIC_FRAME_INSTANCES(PowerRule);

void power(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<PowerRule>(top, instruction, quads, copy);
}
