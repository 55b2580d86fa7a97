// POWER: L to the power R. An integer power of 2 up to 30 is a shift; the
// exponents one half and one third take the square and the cube root; a
// negative real base with a fractional real exponent gives the principal
// complex value, and with a complex exponent the power of the base as a
// complex number. A complex number to an integral power of moderate size is
// a product of squares, exact where the products are; one on or next to an
// axis to a real power turns by exact quarter turns. No pair is a domain
// error. Other complex powers go by logarithms: in doubles where the
// exponent times the logarithm and angle of the base is small, else with
// the magnitude from pow and the angle, or the logarithm, to the digits
// that their product with the exponent needs. Where the magnitude of a
// complex result overflows a double, its parts are taken in long double,
// so that a part that fits beside an infinite one is kept.
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

#include "power.h"

namespace {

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
// double form); elsewhere the logarithm is taken of the parts scaled, or in
// long double, whose range holds the squares of every double.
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

// e^t as e^hi e^lo: hi + lo in long double would keep only 2^-64 of a
// large t. Past 2^14, where e^hi is 0 or infinite and lo may pass the range
// of e^lo (0 times infinity), e^hi alone decides, as e^t does.
inline long double wideexp(splitnumber t) {
    long double e = std::exp(static_cast<long double>(t.hi));
    return std::fabs(t.hi) > 0x1p14 ? e : e * std::exp(t.lo);
}

// e^t (cos phi + i sin phi) from an exponent and an angle past the doubles:
// each part is its own unit times e^t, which may fit where e^t does not,
// rounded once. The unit values are flushed as in the double form.
inline complexvalue widepolar(splitnumber t, splitnumber phi) {
    long double e = wideexp(t), sine, cosine;
    splitsincos(phi, sine, cosine);
    return {widepart(flushed(cosine), e), widepart(flushedsine(sine, splitvalue(phi)), e)};
}

inline complexvalue widepolar(polarexponent<long double> w) {
    double hi = static_cast<double>(w.phi);
    return widepolar({0, w.t}, {hi, w.phi - hi});
}

// The same from the exponent in double; where e^t overflows, the exponent
// is taken again in long double (wide()).
template <class WIDE> complexvalue exppolar(polarexponent<double> p, WIDE wide) {
    double magnitude = std::exp(p.t);
    if (magnitude != HUGE_VAL) return polarvalue(magnitude, p.phi);
    return widepolar(wide());
}

inline bool finite(complexvalue z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// z^w = e^(w log z): the roundings of the logarithm and the angle of z come
// into the exponent and the angle of the power times w. Where |w| (|ln|z||
// + |angle|) is at most 1 they stay within about an ulp, and the doubles
// do.
inline bool plainsize(double logarithm, double theta, complexvalue w) {
    return (std::fabs(logarithm) + std::fabs(theta)) * (std::fabs(w.re) + std::fabs(w.im)) <= 1;
}

inline complexvalue plainpolar(double logarithm, double theta, complexvalue w) {
    return polarvalue(std::exp(logarithm * w.re - theta * w.im), logarithm * w.im + theta * w.re);
}

// An angle below 2^-969 has no digits past those of a double: where the
// parts of z give one that is not 0, the angle is taken again in long
// double, which holds it whole.
constexpr double TINYANGLE = 0x1p-969;

inline bool fullangle(complexvalue z, double theta) { return z.im == 0 || std::fabs(theta) >= TINYANGLE; }

// Past the plain size the magnitude of z^e and of x^w comes from pow,
// rounded once, and the angle, f times the angle or logarithm of the base,
// is taken to the digits its own size needs: in doubles up to 1, in long
// double up to 2^10, to twice the digits of a double up to 2^40, and past
// that reduced modulo 2 pi from the base's logarithm and angle to the bits
// that any double f needs. An angle below the doubles is kept in long
// double alone (hi 0).
constexpr double TURNEDANGLE = 0x1p40;

template <class PRECISE, class TURNED>
splitnumber widetimes(long double wide, double f, PRECISE precise, TURNED turned) {
    long double product = wide * f;
    if (std::fabs(product) < TINYANGLE) return {0, product};
    if (std::fabs(product) <= 0x1p10) return splitof(product);
    if (std::fabs(product) <= TURNEDANGLE) return splitproduct(precise(), f);
    return turned();
}

// The angle u arg z + v ln|z|, reduced.
inline splitnumber turnedangle(complexvalue z, double u, double v) {
    splitnumber t, phi;
    hugepower(z.re, z.im, u, v, t, phi);
    return phi;
}

[[gnu::cold]] splitnumber wideangle(complexvalue z, double f) {
    return widetimes(zeroangle<long double>(z.im, z.re), f, [z] { return preciseangle(z.im, z.re); },
                     [z, f] { return turnedangle(z, f, 0); });
}

[[gnu::cold]] splitnumber widelogarithm(double x, double f) {
    return widetimes(std::log(static_cast<long double>(x)), f, [x] { return preciselognorm(x, 0); },
                     [x, f] { return turnedangle({x, 0.0}, 0, f); });
}

// M (cos phi + i sin phi) for phi = hi + lo, the products rounded once. An
// angle below the doubles is its own sine.
inline complexvalue polarvalue(long double magnitude, splitnumber phi) {
    if (phi.hi == 0) return {static_cast<double>(magnitude), static_cast<double>(phi.lo * magnitude)};
    long double sine, cosine;
    splitsincos(phi, sine, cosine);
    return {static_cast<double>(flushed(cosine) * magnitude),
            static_cast<double>(flushedsine(sine, static_cast<long double>(phi.hi)) * magnitude)};
}

// |z|^e = p (1 + c): p is pow of the squares' sum s rounded to a double
// (hi), to e/2, and 1 + c, for the rest, (s / hi)^(e/2); p is 0 where the
// power leaves the normal doubles. The sum in long double keeps 2^-63 of
// itself, which e/2 times stays far below the power's last bit for |e| up
// to 2^9; past that it is split exactly and the factor taken whole.
struct scaledpower {
    double p, c;
};

[[gnu::cold]] scaledpower largeexponentmagnitude(complexvalue z, double e) {
    const double parts[2] = {z.re, z.im};
    splitnumber r = precisenorm(parts, 2);
    double p = std::pow(r.hi, e);
    return {std::isnormal(p) ? p : 0, std::expm1(e * static_cast<double>(r.lo / r.hi))};
}

inline scaledpower powermagnitude(complexvalue z, double e) {
    if (!(std::fabs(e) <= 0x1p9)) return largeexponentmagnitude(z, e);
    long double s = static_cast<long double>(z.re) * z.re + static_cast<long double>(z.im) * z.im;
    double hi = static_cast<double>(s), half = 0.5 * e;
    double p = std::pow(hi, half);
    return {std::isnormal(p) ? p : 0, half * (static_cast<double>(s - hi) / hi)};
}

inline long double widemagnitude(scaledpower m) { return m.p + static_cast<long double>(m.p) * m.c; }

struct widecomplex {
    long double re, im;
};

// (-1)^e = cos(e pi) + i sin(e pi): e is taken modulo 2, then as the
// nearest quarter turn k/2 and a rest of at most 1/4, both exact, so that
// a part near 0 keeps its digits however large e is, and a half-integer
// gives an exact 0: no part is noise, none is flushed.
inline widecomplex halfturns(double e) {
    double r = std::fmod(e, 2.0);
    if (std::isnan(r)) return {r, r};
    double k = std::nearbyint(r + r);
    long double s, c;
    sincosl((r - k * 0.5) * std::numbers::pi_v<long double>, &s, &c);
    switch (static_cast<int>(k) & 3) {
    case 0: return {c, s};
    case 1: return {0 - s, c};  // +0 where s is 0
    case 2: return {-c, 0 - s};
    default: return {s, -c};
    }
}

// r^e (-1)^turns, the unit in long double turned on by an angle `rest`
// whose cosine is 1 and which is its own sine, each part its own unit
// times r^e rounded once; r^e is taken in long double where it overflows,
// which may fit, and beside a rest.
complexvalue turnedpower(double r, double e, double turns, long double rest = 0) {
    widecomplex unit = halfturns(turns);
    double magnitude = std::pow(r, e);
    long double wide = magnitude;
    if (magnitude == HUGE_VAL || rest != 0) wide = std::pow(static_cast<long double>(r), static_cast<long double>(e));
    return {widepart(unit.re - unit.im * rest, wide), widepart(unit.im + unit.re * rest, wide)};
}

// A base on an axis has the angle q pi/2, a whole number of quarter turns;
// a base next to one, its smaller part below 2^-32 of the larger and of the
// larger over e, has beside them the quotient of the parts, delta, which is
// its own arctangent, and e delta has the cosine 1 and is its own sine. Its
// magnitude is the larger part: |z|^e differs from it by e delta^2 / 2 of
// itself, below 2^-64. The power's angle e q pi/2 is turned modulo a whole
// turn exactly, so that it keeps its digits however large e is, and e delta
// turns it on: a part that the quarter turns leave 0 is then e delta of the
// magnitude, no noise to flush.
inline bool nexttoaxis(complexvalue z, double e) {
    double small = std::fmin(std::fabs(z.re), std::fabs(z.im)), large = std::fmax(std::fabs(z.re), std::fabs(z.im));
    return small * std::fmax(std::fabs(e), 1.0) <= 0x1p-32 * large;
}

complexvalue axispower(complexvalue z, double e) {
    if (std::fabs(z.im) <= std::fabs(z.re)) {
        long double delta = static_cast<long double>(z.im) / z.re;
        return turnedpower(std::fabs(z.re), e, z.re > 0 ? 0 : z.im < 0 ? -e : e, e * delta);
    }
    long double delta = -static_cast<long double>(z.re) / z.im;
    return turnedpower(std::fabs(z.im), e, z.im < 0 ? -0.5 * e : 0.5 * e, e * delta);
}

// z^w for a complex w and a z next to an axis, q quarter turns from the
// positive real one: arg z = q pi/2 + delta, delta the angle of z turned
// back by them. Beside pi/2 or pi the digits of delta are lost in arg z,
// and ln|z|, which lies below the doubles for a z of part +-1 and one
// below 2^-484, in a sum with it; where a part of the power is next to 0
// they are all it has. The turns u q pi/2 are turned exactly, the rest of
// the angle, u delta + v ln|z|, to twice the digits, and the exponent
// t = u ln|z| - v arg z too. Past the size that twice the digits hold, and
// at every other z, the angle as hugepower or precisepolar forms it.
complexvalue axispolar(complexvalue z, complexvalue w, splitnumber logarithm) {
    int q = 0;
    double large = z.re, small = z.im;
    if (std::fabs(z.im) > std::fabs(z.re)) {
        q = z.im > 0 ? 1 : -1;
        large = std::fabs(z.im);
        small = z.im > 0 ? -z.re : z.re;
    } else if (z.re < 0) {
        q = z.im < 0 ? -2 : 2;
        large = -z.re;
        small = -z.im;
    }
    splitnumber quarters = preciseangle(1, 0), delta = preciseangle(small, large);
    quarters = {quarters.hi * q, quarters.lo * q};
    splitnumber t = splitsum(splitproduct(logarithm, w.re),
                             splitsum(splitproduct(quarters, -w.im), splitproduct(delta, -w.im)));
    splitnumber rest = splitsum(splitproduct(delta, w.re), splitproduct(logarithm, w.im));
    widecomplex unit = halfturns(0.5 * q * w.re);
    long double magnitude = wideexp(t), sine, cosine;
    splitsincos(rest, sine, cosine);
    cosine = flushed(cosine);
    sine = flushedsine(sine, splitvalue(rest));
    return {widepart(unit.re * cosine - unit.im * sine, magnitude),
            widepart(unit.im * cosine + unit.re * sine, magnitude)};
}

// z^w from the logarithm and the angle of z to twice the digits, the power
// in long double: every other finite z and w; past the size that twice
// the digits hold, from hugepower.
complexvalue precisepolar(complexvalue z, complexvalue w) {
    splitnumber logarithm = preciselognorm(z.re, z.im), theta = preciseangle(z.im, z.re);
    if ((std::fabs(logarithm.hi) + std::fabs(theta.hi)) * (std::fabs(w.re) + std::fabs(w.im)) > TURNEDANGLE) {
        splitnumber t, phi;
        hugepower(z.re, z.im, w.re, w.im, t, phi);
        return widepolar(t, phi);
    }
    if (w.im != 0 && nexttoaxis(z, 1)) return axispolar(z, w, logarithm);
    return widepolar(splitsum(splitproduct(logarithm, w.re), splitproduct(theta, -w.im)),
                     splitsum(splitproduct(logarithm, w.im), splitproduct(theta, w.re)));
}

// z^w past the plain size: for a real exponent by pow and the angle, else
// from the logarithm and angle to twice the digits. The angle, its sine
// and cosine are long double at every size: in doubles their roundings
// would reach 2 ulps of a part.
[[gnu::noinline]] complexvalue widelogpower(complexvalue z, complexvalue w) {
    if (w.im == 0 && nexttoaxis(z, w.re)) return axispower(z, w.re);
    // past 2^40 the rest of |z| times e no longer holds the magnitude's digits: both from hugepower
    bool plainexponent = w.im == 0 && std::fabs(w.re) <= TURNEDANGLE;
    scaledpower m = plainexponent && plainmodulus(z) ? powermagnitude(z, w.re) : scaledpower{0, 0};
    if (m.p == 0) return precisepolar(z, w);
    return polarvalue(widemagnitude(m), wideangle(z, w.re));
}

// The angle v ln|z| + u arg z cancels by (|p| + |q|) / |p + q| of its
// terms p and q, which multiplies their roundings; a real exponent's angle
// u arg z has one term. Formed in doubles, the angle keeps its digits up to
// a cancellation of 2, within half of them; from ln|z| and arg z to the 64
// bits of long double, up to 2^6.
inline bool cancelsatmost(double logarithm, double theta, complexvalue w, double factor) {
    if (w.im == 0) return true;
    double p = logarithm * w.im, q = theta * w.re;
    return std::fabs(p) + std::fabs(q) <= factor * std::fabs(p + q);
}

constexpr double PLAINCANCELLATION = 2, WIDECANCELLATION = 0x1p6;

// x u + y v as hi + lo, from exact products.
inline twofold productsum(double x, double u, double y, double v) {
    twofold p = exactproduct(x, u), q = exactproduct(y, v);
    twofold s = exactsum(p.hi, q.hi);
    return {s.hi, s.lo + p.lo + q.lo};
}

// The plain road from ln|z| and arg z as hi + lo: the exponent t and the
// angle phi are formed from exact products, and each part is M (c + s d)
// rounded once, for e^t = M (1 + t.lo) and phi = phi.hi + phi.lo; in
// doubles the roundings of the products and sums came to 2.9 ulps of a
// part next to the unit circle. Within the plain size t and phi lie within
// 1, where nothing is flushed.
inline complexvalue circlepolar(splitnumber logarithm, splitnumber theta, complexvalue w) {
    double rest = static_cast<double>(logarithm.lo), turn = static_cast<double>(theta.lo);
    twofold t = productsum(logarithm.hi, w.re, theta.hi, -w.im), phi = productsum(logarithm.hi, w.im, theta.hi, w.re);
    t.lo += rest * w.re - turn * w.im;
    phi.lo += rest * w.im + turn * w.re;
    double magnitude = std::exp(t.hi), sine, cosine;
    sincos(phi.hi, &sine, &cosine);
    return {std::fma(magnitude, cosine, magnitude * (cosine * t.lo - sine * phi.lo)),
            std::fma(magnitude, sine, magnitude * (sine * t.lo + cosine * phi.lo))};
}

// arg z in long double, as hi + lo beside the double theta.
inline splitnumber wideargument(complexvalue z, double theta) {
    return {theta, zeroangle<long double>(z.im, z.re) - theta};
}

// Next to the unit circle the log of the rounded norm is off by the
// rounding, some 2^-54, which comes into the power's exponent u times and
// into its angle v times, where it may be all the angle has: ln|z| is
// taken from the squares less 1. Within 2^-21 of the circle ln|z| is far
// below arg z, and t and phi hang on arg z: its rounding, up to half an
// ulp, would bring a part to 2.6 ulps, and it is taken again in long
// double, as it is where the angle's terms cancel. A ln|z| below 2^-969,
// of a part +-1 and one below 2^-484, is not 0 but below the digits of the
// doubles: the wide roads hold it.
[[gnu::noinline]] complexvalue circlepower(complexvalue z, complexvalue w, double theta) {
    const double parts[2] = {z.re, z.im};
    long double less1 = squaresless1(parts, 2);
    splitnumber logarithm = halflog1p(less1);
    bool fulllogarithm = std::fabs(logarithm.hi) >= TINYANGLE || z.re == 0 || z.im == 0;
    if (!(fulllogarithm && fullangle(z, theta) && plainsize(logarithm.hi, theta, w) &&
          cancelsatmost(logarithm.hi, theta, w, WIDECANCELLATION)))
        return widelogpower(z, w);
    if (std::fabs(less1) < 0x1p-20 || !cancelsatmost(logarithm.hi, theta, w, PLAINCANCELLATION))
        return circlepolar(logarithm, wideargument(z, theta), w);
    return circlepolar(logarithm, {theta, 0}, w);
}

// The plain size away from the unit circle where the angle's terms cancel:
// ln|z| and arg z in long double, or past 2^6 the wide roads.
[[gnu::noinline]] complexvalue cancellingpower(complexvalue z, complexvalue w, double logarithm, double theta) {
    if (!cancelsatmost(logarithm, theta, w, WIDECANCELLATION)) return widelogpower(z, w);
    long double squares = static_cast<long double>(z.re) * z.re + static_cast<long double>(z.im) * z.im;
    return circlepolar(splitof(0.5L * std::log(squares)), wideargument(z, theta), w);
}

// z^w by logarithms for a finite z other than 0 and a finite w, out of the
// line of the products and roots, whose frame it would weigh down.
[[gnu::noinline]] complexvalue logpower(complexvalue z, complexvalue w) {
    if (!plainmodulus(z)) return widelogpower(z, w);
    double squares = z.im * z.im + z.re * z.re, theta = zeroangle(z.im, z.re);
    if (nextto1(squares)) return circlepower(z, w, theta);
    double logarithm = std::log(std::sqrt(squares));
    if (!(fullangle(z, theta) && plainsize(logarithm, theta, w))) return widelogpower(z, w);
    if (cancelsatmost(logarithm, theta, w, PLAINCANCELLATION)) return plainpolar(logarithm, theta, w);
    return cancellingpower(z, w, logarithm, theta);
}

inline bool ordinary(complexvalue z, complexvalue w) { return finite(z) && finite(w) && (z.re != 0 || z.im != 0); }

// A z not finite or 0, or an exponent not finite: the forms in double and,
// past the doubles' range, in long double.
template <class... E> [[gnu::cold, gnu::noinline]] complexvalue specialpower(complexvalue z, E... e) {
    auto wide = [&] { return complexbase<long double>(z.re, z.im, e...); };
    if (!plainmodulus(z)) return widepolar(wide());
    return exppolar(complexbase(z.re, z.im, e...), wide);
}

[[gnu::cold, gnu::noinline]] complexvalue specialpower(double x, complexvalue w) {
    auto wide = [&] { return realbase<long double>(x, w.re, w.im); };
    return exppolar(realbase(x, w.re, w.im), wide);
}

// x^w for a real base x that is not negative.
complexvalue realbasepower(double x, complexvalue w) {
    if (!(std::isfinite(x) && x > 0 && finite(w))) return specialpower(x, w);
    double logarithm = std::log(x);
    if (plainsize(logarithm, 0, w)) return plainpolar(logarithm, 0, w);
    scaledpower m = {std::pow(x, w.re), 0};
    if (!std::isnormal(m.p)) return precisepolar({x, 0.0}, w);
    return polarvalue(widemagnitude(m), widelogarithm(x, w.im));
}

// An integral power of a complex number by repeated squaring in long
// double, rounded once: exact where the products are, and with no
// intermediate overflow where the result fits. |n| is moderate up to 2^10:
// the chain's relative error is at most (|n| - 1) times that of one long
// double product, which keeps it within an ulp of the power's magnitude;
// past that, and for a base with a part that is not finite, the logarithmic
// form stands.
constexpr double MODERATE = 1024;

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
    if (!ordinary(z, {e, 0.0})) return specialpower(z, e);
    return logpower(z, {e, 0.0});
}

// z^w; a w with a zero imaginary part is a real exponent.
complexvalue complexpower(complexvalue z, complexvalue w) {
    if (w.im == 0) return complexpower(z, w.re);
    if (!ordinary(z, w)) return specialpower(z, w.re, w.im);
    return logpower(z, w);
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
        // |x|^e from pow, which keeps the digits that exp(e log|x|) loses
        writecomplex(out, turnedpower(std::fabs(x), e, e));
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
        out.attributes = unmarkedattributes(rightscalar ? r : l);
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
        return demoted(realbasepower(x, w), out);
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

void power(foldrun& run) { dyadic_fold<PowerRule>(run); }
