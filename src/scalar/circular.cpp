// CIRCULAR: the circular and hyperbolic functions, their inverses and the
// square-root forms, chosen per element by a code from -7 to 7. Integers
// and reals give reals; complex numbers, quaternions and octonions keep
// their kind, a hypercomplex value taking the complex function of its
// first two parts. No domain errors: NaN and infinities stand in the
// result. Every expression is computed as written, so that all loops agree
// to the last bit; the weights are the floating-point operations counted.
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

#include "circular.h"
#include "tavrin/math.h"

namespace {

constexpr double PI = std::numbers::pi;
constexpr double INF = HUGE_VAL;

struct complexvalue {
    double re, im;
};

// What a code weighs besides its steps, by code + 7; the rule of acos and
// acosh; the extra of the zero case of code -4.
struct weights {
    double closing[15];
    double rule[15];
    double zerocase;
};

constexpr weights COMPLEXWEIGHTS{{7, 5, 3, 3, 4, 6, 5, 2, 6, 7, 9, 1, 6, 6, 8},
                                 {0, 6, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                 2};
constexpr weights QUATERNIONWEIGHTS{{7, 5, 3, 3, 4, 7, 5, 2, 6, 7, 9, 1, 6, 6, 8},
                                    {0, 6, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                    2};
constexpr weights OCTONIONWEIGHTS{{}, {}, 0};

template <uint32_t K> constexpr const weights& weightsof() {
    if constexpr (K == COMPLEX) return COMPLEXWEIGHTS;
    else if constexpr (K == QUATERNION) return QUATERNIONWEIGHTS;
    else return OCTONIONWEIGHTS;
}

inline double infinitenan(double v) { return std::isnan(v) ? INF : v; }

// z squared; a NaN part of the general square becomes +inf.
complexvalue square(complexvalue z, double& flops) {
    if (z.im == 0) {
        flops += 1;
        return {z.re * z.re, 0.0};
    }
    flops += 6;
    return {infinitenan(z.re * z.re - z.im * z.im), infinitenan((z.re + z.re) * z.im)};
}

// f cosh y and f sinh y for f a sine or cosine. Past |y| of about 710,
// where cosh y overflows, they are f e^|y| / 2, which may fit, and a zero
// f gives 0 beside the infinite factor.
double timescosh(double f, double y) {
    double ch = std::cosh(y);
    return std::isinf(ch) ? timesexp(f, std::fabs(y), -1) : f * ch;
}

double timessinh(double f, double y) {
    double sh = std::sinh(y);
    return std::isinf(sh) ? timesexp(y < 0 ? -f : f, std::fabs(y), -1) : f * sh;
}

// The real parts of 1 - z^2 and 1 + z^2, given the square w: as (1 - x)(1 + x)
// + y^2 and (1 - y)(1 + y) + x^2, which next to z = +-1 and +-i do not
// cancel as 1 - w and w + 1 do. Where they are NaN (a NaN or infinite
// part), the square's rule stands: 1 - w and w + 1.
double oneminussquare(complexvalue z, complexvalue w) {
    double u = (1 - z.re) * (1 + z.re) + z.im * z.im;
    return std::isnan(u) ? 1 - w.re : u;
}

double oneplussquare(complexvalue z, complexvalue w) {
    double u = (1 - z.im) * (1 + z.im) + z.re * z.re;
    return std::isnan(u) ? w.re + 1 : u;
}

// What the root step counts for u + iv.
double rootweight(double u, double v) {
    if (v == 0) return u > 0 ? 3 : 4;
    return u == 0 ? 5 : 14;
}

// The square root of u + iv, with the weights of its half-angle form: by
// its parts, with no angle whose noise would need a flush, and with no
// square to overflow or underflow.
complexvalue root(double u, double v, double& flops) {
    flops += rootweight(u, v);
    if (v == 0) {
        if (u > 0) return {std::sqrt(u), 0.0};
        return {0.0, std::sqrt(std::fabs(u))};
    }
    if (u == 0) {
        if (v > 0) {
            double t = std::sqrt(v * 0.5);
            return {t, t};
        }
        double t = std::sqrt(v * (-0.5));
        return {t, -t};
    }
    std::complex<double> r = std::sqrt(std::complex<double>(u, v));
    return {r.real(), r.imag()};
}

// What the quotient step counts, by the parts that are zero.
double quotientweight(double beta, double delta) {
    if (beta != 0) return delta != 0 ? 11 : 5;
    return delta == 0 ? 1 : 7;
}

// (alpha + i beta) / (gamma + i delta) where beta or delta is 0.
complexvalue quotient(double alpha, double beta, double gamma, double delta, double& flops) {
    flops += quotientweight(beta, delta);
    if (beta != 0) {
        double w = 1 / (gamma * gamma);
        return {(alpha * gamma) * w, (beta * gamma) * w};
    }
    if (delta == 0) return {alpha / gamma, 0.0};
    double w = 1 / (gamma * gamma + delta * delta);
    return {(alpha * gamma) * w, -(alpha * delta) * w};
}

// tanh of x + iy as (c sh + i s ch) / (c ch + i s sh), s, c of y and sh,
// ch of x; tan (swapped) as -i tanh(iz), the quotient (s ch + i c sh) /
// (c ch - i s sh) with s, c of its real part. With no part of the quotient
// zero, one numerator is s c (ch^2 - sh^2): it is taken as s c, which
// cannot cancel. Past a part of 20 under sinh and cosh, tanh is +-1 to the
// last bit with the other part 4 s c e^-2|x|, where the squares of the
// quotient would overflow.
complexvalue hyperbolictangent(double x, double y, bool swapped, double& flops) {
    double sh = std::sinh(x), ch = std::cosh(x);
    double s, c;
    sincos(y, &s, &c);
    double alpha = c * sh, beta = s * ch, gamma = ch * c, delta = s * sh;
    double first = swapped ? beta : alpha, second = swapped ? alpha : beta;
    double imaginary = swapped ? -delta : delta;
    bool limit = std::fabs(x) > 20;
    if (!limit && (second == 0 || imaginary == 0)) return quotient(first, second, gamma, imaginary, flops);
    flops += quotientweight(second, imaginary);
    complexvalue t;
    if (limit) {
        t = {std::copysign(1.0, x), 4 * s * c * std::exp(-2 * std::fabs(x))};
    } else {
        double w = 1 / (gamma * gamma + delta * delta);
        t = {(alpha * gamma + beta * delta) * w, (s * c) * w};
    }
    return swapped ? complexvalue{t.im, t.re} : t;
}

// ------------------------------------------------- inverse functions
// Principal values of asinh, acosh and atanh, and asin, acos and atan from
// them by quarter turns, accurate to a few ulps off the axes: the square
// roots of 1 -+ iz (of z -+ 1 for acosh) give them with no difference of
// like-signed terms. Beyond LARGE, z^2 -+ 1 is z^2 to the last bit and the
// value is log 2z. On the axes the values come from the real functions,
// each cut taking the side that its sign rule names.
constexpr double LARGE = 0x1p30;
constexpr double HALFPI = PI / 2;

// The principal square root of u + iv; the smaller part is a quotient,
// never a difference, and tiny arguments are scaled out of the subnormals.
complexvalue principalroot(double u, double v) {
    if (u == 0 && v == 0) return {0.0, v};
    double scale = 1;
    if (std::fmax(std::fabs(u), std::fabs(v)) < 0x1p-900) {
        u *= 0x1p1000;
        v *= 0x1p1000;
        scale = 0x1p-500;
    }
    double t = std::sqrt((std::fabs(u) + std::hypot(u, v)) * 0.5);
    double other = std::fabs(v) / (t + t);
    if (u >= 0) return {t * scale, std::copysign(other, v) * scale};
    return {other * scale, std::copysign(t, v) * scale};
}

bool large(double x, double y) { return std::fmax(std::fabs(x), std::fabs(y)) > LARGE; }

// log 2|x + iy| for a large argument, with no square to overflow.
double logtwice(double x, double y) {
    double big = std::fmax(std::fabs(x), std::fabs(y));
    if (std::isinf(big)) return INF;
    double r = std::fmin(std::fabs(x), std::fabs(y)) / big;
    return std::numbers::ln2 + std::log(big) + 0.5 * std::log1p(r * r);
}

complexvalue principalasinh(double x, double y) {
    if (large(x, y)) {
        double s = x < 0 ? -1 : 1;  // asinh(-z) = -asinh(z)
        return {s * logtwice(x, y), s * std::atan2(s * y, s * x)};
    }
    complexvalue a = principalroot(1 + y, -x), b = principalroot(1 - y, x);
    return {std::asinh(a.re * b.im - a.im * b.re), std::atan(y / (a.re * b.re - a.im * b.im))};
}

complexvalue principalacosh(double x, double y) {
    if (large(x, y)) return {logtwice(x, y), std::atan2(y, x)};
    complexvalue a = principalroot(x - 1, y), b = principalroot(x + 1, y);
    return {std::asinh(a.re * b.re + a.im * b.im), 2 * std::atan(a.im / b.re)};
}

// Worked in the right half-plane, atanh(-z) being -atanh(z).
complexvalue principalatanh(double x, double y) {
    double s = x < 0 ? -1 : 1;
    double ax = s * x, sy = s * y;
    double re, im;
    if (large(x, y)) {  // atanh(1/z) +- i pi/2, atanh(1/z) being 1/z
        if (std::isinf(ax) || std::isinf(y)) {
            re = 0.0;
            im = std::copysign(HALFPI, sy);
        } else {  // in long double, which holds |z|^2 where 1/z is subnormal
            long double squares = static_cast<long double>(ax) * ax + static_cast<long double>(y) * y;
            re = static_cast<double>(ax / squares);
            im = static_cast<double>(std::copysign(std::numbers::pi_v<long double> / 2, sy) - sy / squares);
        }
    } else {
        double u = 1 - ax;
        if (std::fmax(std::fabs(u), std::fabs(y)) < 0x1p-500)  // next to 1 the squares underflow
            re = 0.5 * (std::log(std::hypot(1 + ax, y)) - std::log(std::hypot(u, y)));
        else
            re = 0.25 * std::log1p(4 * ax / (u * u + y * y));
        im = 0.5 * std::atan2(sy + sy, u * (1 + ax) - y * y);
    }
    return {s * re, s * im};
}

// (1/2) log((1 + t) / (t - 1)) for t > 1.
double outeratanh(double t) { return 0.5 * std::log1p(2 / (t - 1)); }

// The inverse functions on the real axis, the cuts beyond +-1 (below 1
// for acosh) taking the sides of the sign rules: asin's imaginary part is
// negative right of 1 and positive left of -1, acos's positive on both,
// acosh's imaginary part is -pi left of -1, atanh's -pi/2 right of 1 and
// pi/2 left of -1.
complexvalue realaxis(int code, double x) {
    switch (code) {
    case -7:
        if (x > 1) return {outeratanh(x), -HALFPI};
        if (x < -1) return {-outeratanh(-x), HALFPI};
        return {std::atanh(x), 0.0};
    case -6:
        if (x >= 1) return {std::acosh(x), 0.0};
        if (x >= -1) return {0.0, std::acos(x)};
        return {std::acosh(-x), -PI};
    case -5:
        return {std::asinh(x), 0.0};
    case -3:
        return {std::atan(x), -0.0};
    case -2:
        if (x > 1) return {0.0, std::acosh(x)};
        if (x < -1) return {PI, std::acosh(-x)};
        return {std::acos(x), x == 1 ? 0.0 : -0.0};
    default:
        if (x > 1) return {HALFPI, -std::acosh(x)};
        if (x < -1) return {-HALFPI, std::acosh(-x)};
        return {std::asin(x), -0.0};
    }
}

// The same on the imaginary axis: asinh's cut above i has a positive real
// part and the one below -i a negative one; atan's real part is pi/2 on
// both of its cuts.
complexvalue imaginaryaxis(int code, double y) {
    switch (code) {
    case -7:
        return {0.0, std::atan(y)};
    case -6:
        return {std::asinh(std::fabs(y)), std::copysign(HALFPI, y)};
    case -5:
        if (y > 1) return {std::acosh(y), HALFPI};
        if (y < -1) return {-std::acosh(-y), -HALFPI};
        return {0.0, std::asin(y)};
    case -3:
        if (y > 1) return {HALFPI, outeratanh(y)};
        if (y < -1) return {HALFPI, -outeratanh(-y)};
        return {0.0, std::atanh(y)};
    case -2:
        return {HALFPI, -std::asinh(y)};
    default:
        return {0.0, std::asinh(y)};
    }
}

// What the square-root-and-logarithm form of an inverse function counts:
// squaring, the root of z^2 -+ 1 (1 - z^2 for asin; for atan the root of
// the quotient (1 + iz) / (1 - iz)) and the logarithm; atanh counts the
// same on every path.
double inverseweight(int code, double x, double y) {
    if (code == -7) return 14;
    if (code == -3) {
        double g = 1 - y, h = y + 1;
        if (x == 0) return 1 + rootweight(g / h, 0.0) + 7;
        double w = 1 / (h * h + x * x);
        return 11 + rootweight((h * g - x * x) * w, (x * w) * 2) + 7;
    }
    double flops = 7;
    complexvalue sq = square({x, y}, flops);
    if (code == -1) return flops + rootweight(1 - sq.re, -sq.im);
    return flops + rootweight(code == -5 ? sq.re + 1 : sq.re - 1, sq.im);
}

// acos and acosh count their real-part rule where their real part is 0
// or comes out negative in that form: on the real axis from 1 (acos) or up
// to 1 (acosh).
bool ruleapplies(int code, double x, double y) {
    if (y != 0 || std::isnan(x)) return false;
    return code == -2 ? x >= 1 : x <= 1;
}

complexvalue inverse(int code, complexvalue z, const weights& w, double& flops) {
    double x = z.re, y = z.im;
    flops += inverseweight(code, x, y);
    if ((code == -6 || code == -2) && ruleapplies(code, x, y)) flops += w.rule[code + 7];
    if (std::isnan(x) || std::isnan(y)) return {NAN, NAN};
    if (y == 0) return realaxis(code, x);
    if (x == 0) return imaginaryaxis(code, y);
    switch (code) {
    case -7:
        return principalatanh(x, y);
    case -6:
        return principalacosh(x, y);
    case -5:
        return principalasinh(x, y);
    case -3: {
        complexvalue t = principalatanh(-y, x);  // atan(z) = -i atanh(iz)
        return {t.im, -t.re};
    }
    case -2: {
        complexvalue t = principalacosh(x, y);  // acos(z) = -+i acosh(z)
        return y > 0 ? complexvalue{t.im, -t.re} : complexvalue{-t.im, t.re};
    }
    default: {
        complexvalue t = principalasinh(-y, x);  // asin(z) = -i asinh(iz)
        return {t.im, -t.re};
    }
    }
}

// sqrt(z^2 - 1) as (z + 1) sqrt((z - 1) / (z + 1)); false in its zero case.
bool complexroot21(complexvalue z, complexvalue& result, const weights& w, double& flops) {
    double x = z.re, y = z.im;
    flops += 3;
    double p = x + 1;
    if (p * p + y * y == 0) {
        flops += w.zerocase;
        result = {0.0, 0.0};
        return false;
    }
    double m = x - 1;
    complexvalue q;
    if (y == 0) {
        q = {m / p, 0.0};
        flops += 1;
    } else {
        double f = 1 / (p * p + y * y);
        q = {(m * p + y * y) * f, std::isfinite(x) ? (y * 2) * f : NAN};
        flops += 11;
    }
    complexvalue r = root(q.re, q.im, flops);
    double a = r.re, b = r.im;
    if (y == 0 && b == 0) {
        result = {a * p, 0.0};
        flops += 1;
    } else if (y == 0) {
        result = {a * p, b * p};
        flops += 2;
    } else if (b == 0) {
        result = {p * a, a * y};
        flops += 2;
    } else {
        result = {infinitenan(p * a - y * b), infinitenan(b * p + a * y)};
        flops += 6;
    }
    return true;
}

// The smaller part of f = sqrt(z^2 - 1), as its sum of products gives it,
// cancels; f^2 = z^2 - 1 makes re f im f = xy, whose quotient by the
// larger part does not. Where xy leaves the normal doubles, long double
// holds it.
void smallerpart(complexvalue& f, double x, double y) {
    double xy = x * y;
    auto quotient = [&](double larger) {
        return std::isnormal(xy) ? xy / larger : static_cast<double>(static_cast<long double>(x) * y / larger);
    };
    if (std::fabs(f.re) < std::fabs(f.im)) f.re = quotient(f.im);
    else if (std::fabs(f.im) < std::fabs(f.re)) f.im = quotient(f.re);
}

// Codes 0, 4 and -4 of a finite z whose square leaves the range of
// doubles, which long double holds: their values there are as large as z,
// and fit where z does.
[[gnu::cold, gnu::noinline]] complexvalue widesquareroot(int code, complexvalue z) {
    std::complex<long double> w(z.re, z.im), r;
    if (code == -4) {
        r = (w + 1.0L) * std::sqrt((w - 1.0L) / (w + 1.0L));
    } else {
        std::complex<long double> u = code == 0 ? 1.0L - w * w : 1.0L + w * w;
        r = std::sqrt(std::complex<long double>(u.real(), u.imag() + 0.0L));  // as root(): no -0
    }
    return {static_cast<double>(r.real()), static_cast<double>(r.imag())};
}

inline bool finite(complexvalue z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// The complex function of a code, with the weights of the value's kind.
complexvalue complexcircular(int code, complexvalue z, const weights& w, double& flops) {
    double x = z.re, y = z.im;
    double s, c;
    complexvalue result;
    switch (code) {
    case -7:
    case -6:
    case -5:
    case -3:
    case -2:
    case -1:
        result = inverse(code, z, w, flops);
        break;
    case -4:
        if (!complexroot21(z, result, w, flops)) return result;
        break;
    case 0: {
        complexvalue sq = square(z, flops);
        result = root(oneminussquare(z, sq), -sq.im, flops);
        break;
    }
    case 1:
        sincos(x, &s, &c);
        result = {timescosh(s, y), timessinh(c, y)};
        break;
    case 2:
        sincos(x, &s, &c);
        result = {timescosh(c, y), -timessinh(s, y)};
        break;
    case 3:
        result = hyperbolictangent(y, x, true, flops);
        break;
    case 4: {
        complexvalue sq = square(z, flops);
        result = root(oneplussquare(z, sq), sq.im, flops);
        break;
    }
    case 5:
        sincos(y, &s, &c);
        result = {timessinh(c, x), timescosh(s, x)};
        break;
    case 6:
        sincos(y, &s, &c);
        result = {timescosh(c, x), timessinh(s, x)};
        break;
    default:
        result = hyperbolictangent(x, y, false, flops);
        break;
    }
    bool squareroot = code == 0 || code == 4 || code == -4;
    if (squareroot && !finite(result) && finite(z)) [[unlikely]]
        result = widesquareroot(code, z);
    if (code == -4 && x != 0 && y != 0 && finite(result)) smallerpart(result, x, y);
    flops += w.closing[code + 7];
    return result;
}

// The real function of a code; sin and cos flushed near 0 where that is the
// noise of a large angle, a sine of a tiny angle kept. The square-root
// forms of codes -4 and 0 take x^2 - 1 and 1 - x^2 as products of |x| -+ 1,
// which do not cancel next to +-1 and give +0 at both. Where the square
// under the root of codes 4 and -4 overflows, the root is |x| to the last
// bit: the 1 is far below it.
inline double pastsquare(double root, double x) { return std::isinf(root) ? std::fabs(x) : root; }

double realcircular(int code, double x, double& flops) {
    switch (code) {
    case -7: return std::atanh(x);
    case -6: return std::acosh(x);
    case -5: return std::asinh(x);
    case -4: return pastsquare(std::sqrt((std::fabs(x) - 1) * (std::fabs(x) + 1)), x);
    case -3: return std::atan(x);
    case -2: return std::acos(x);
    case -1: return std::asin(x);
    case 0: return std::sqrt((1 - std::fabs(x)) * (1 + std::fabs(x)));
    case 1: flops += 1; return flushedsine(std::sin(x), x);
    case 2: flops += 1; return flushed(std::cos(x));
    case 3: return std::tan(x);
    case 4: return pastsquare(std::sqrt(x * x + 1.0), x);
    case 5: return std::sinh(x);
    case 6: return std::cosh(x);
    default: return std::tanh(x);
    }
}

}  // namespace

// The value's form and attributes (less NAMED) go with every result; the
// parts past the first two of a hypercomplex value pass unchanged.
template <uint32_t KL, uint32_t KR>
uint32_t CircularRule::pair(const element& l, const element& r, element& out, pair_context& pc) {
    int64_t code = r.value.integer;
    if (badcode(code)) refuse(85, pc.top, pc.instruction);
    out.form = l.form;
    out.attributes = l.attributes & ~NAMED;
    if constexpr (KL == INTEGER || KL == REAL) {
        double x = KL == INTEGER ? static_cast<double>(l.value.integer) : l.value.real;
        out.kind = REAL;
        out.value.real = realcircular(static_cast<int>(code), x, pc.flops);
        return HASREAL;
    } else {
        double p[parts<KL>];
        readparts<KL>(l, p);
        complexvalue f = complexcircular(static_cast<int>(code), {p[0], p[1]}, weightsof<KL>(), pc.flops);
        p[0] = f.re;
        p[1] = f.im;
        out.kind = KL;
        writeparts<KL>(out, p, pc.octonion);
        return kindbit(KL);
    }
}

DYADIC_FRAME_INSTANCES(CircularRule);

void circular(space** top, space* instruction, space* quads, int copy) {
    dyadic_call<CircularRule>(top, instruction, quads, copy, 0.0);
}

void circular(foldrun& run) { dyadic_fold<CircularRule>(run); }
