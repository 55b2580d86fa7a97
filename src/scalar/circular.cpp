// CIRCULAR: the circular and hyperbolic functions, their inverses and the
// square-root forms, chosen per element by a code from -7 to 7. Integers
// and reals give reals; complex numbers, quaternions and octonions keep
// their kind, a hypercomplex value taking the complex function of its
// first two parts. No domain errors: NaN and infinities stand in the
// result. Every expression is computed as written, so that all loops agree
// to the last bit; the weights are the floating-point operations counted.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "scalar/circular.h"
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

// The square root of u + iv, the half-angle sine and cosine flushed.
complexvalue root(double u, double v, double& flops) {
    if (v == 0) {
        if (u > 0) {
            flops += 3;
            return {std::sqrt(u), 0.0};
        }
        flops += 4;
        return {0.0, std::sqrt(std::fabs(u))};
    }
    if (u == 0) {
        flops += 5;
        if (v > 0) {
            double t = std::sqrt(v * 0.5);
            return {t, t};
        }
        double t = std::sqrt(v * (-0.5));
        return {t, -t};
    }
    flops += 14;
    double k = std::sqrt(std::sqrt(u * u + v * v));
    double s, c;
    sincos(std::atan2(v, u) * 0.5, &s, &c);
    return {flushed(c) * k, flushed(s) * k};
}

// The logarithm of p + iq; a negative real has the angle +pi.
complexvalue logarithm(double p, double q, double& flops) {
    flops += 7;
    double l = std::log(std::sqrt(p * p + q * q));
    return {l, q == 0 ? (p < 0 ? PI : 0.0) : std::atan2(q, p)};
}

// (alpha + i beta) / (gamma + i delta).
complexvalue quotient(double alpha, double beta, double gamma, double delta, double& flops) {
    if (beta != 0 && delta != 0) {
        flops += 11;
        double w = 1 / (gamma * gamma + delta * delta);
        return {(alpha * gamma + beta * delta) * w, (beta * gamma - alpha * delta) * w};
    }
    if (beta != 0) {
        flops += 5;
        double w = 1 / (gamma * gamma);
        return {(alpha * gamma) * w, (beta * gamma) * w};
    }
    if (delta == 0) {
        flops += 1;
        return {alpha / gamma, 0.0};
    }
    flops += 7;
    double w = 1 / (gamma * gamma + delta * delta);
    return {(alpha * gamma) * w, -(alpha * delta) * w};
}

// acos and acosh take the root with a real part not below 0.
complexvalue realpartrule(complexvalue r, double weight, double& flops) {
    if (r.re < 0) {
        flops += weight;
        return {-r.re, -r.im};
    }
    if (r.re == 0) {
        flops += weight;
        return {0.0, std::fabs(r.im)};
    }
    return r;
}

// atanh as (log(1 + z) - log(1 - z)) / 2.
complexvalue complexatanh(complexvalue z, double& flops) {
    double x = z.re, y = z.im;
    double p = x + 1;
    double l1 = std::log(std::sqrt(p * p + y * y));
    double t1 = y == 0 ? (x < -1 ? PI : 0.0) : std::atan2(y, p);
    double n = 1 - x;
    double l2 = std::log(std::sqrt(n * n + y * y));
    double t2 = y == 0 ? (n < 0 ? PI : 0.0) : std::atan2(-y, n);
    flops += 14;
    return {(l1 - l2) * 0.5, (t1 - t2) * 0.5};
}

// atan as -i log(sqrt(q)), q = ((1 - y) + ix) / ((1 + y) - ix).
complexvalue complexatan(complexvalue z, double& flops) {
    double x = z.re, y = z.im;
    double g = 1 - y, h = y + 1;
    complexvalue q;
    if (x != 0) {
        double w = 1 / (h * h + x * x);
        q = {(h * g - x * x) * w, (x * w) * 2};
        flops += 11;
    } else {
        q = {g / h, 0.0};
        flops += 1;
    }
    complexvalue r = root(q.re, q.im, flops);
    complexvalue l = logarithm(r.re, r.im, flops);
    return {l.im, -l.re};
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

// The complex function of a code, with the weights of the value's kind.
complexvalue complexcircular(int code, complexvalue z, const weights& w, double& flops) {
    double x = z.re, y = z.im;
    double s, c;
    complexvalue result;
    switch (code) {
    case -7:
        result = complexatanh(z, flops);
        break;
    case -6:
    case -2: {
        complexvalue sq = square(z, flops);
        complexvalue r = root(sq.re - 1, sq.im, flops);
        complexvalue l = logarithm(r.re + x, r.im + y, flops);
        result = code == -6 ? l : complexvalue{l.im, -l.re};
        result = realpartrule(result, w.rule[code + 7], flops);
        break;
    }
    case -5: {
        complexvalue sq = square(z, flops);
        complexvalue r = root(sq.re + 1, sq.im, flops);
        result = logarithm(r.re + x, r.im + y, flops);
        break;
    }
    case -4:
        if (!complexroot21(z, result, w, flops)) return result;
        break;
    case -3:
        result = complexatan(z, flops);
        break;
    case -1: {
        complexvalue sq = square(z, flops);
        complexvalue r = root(1 - sq.re, -sq.im, flops);
        complexvalue l = logarithm(r.re - y, r.im + x, flops);
        result = {l.im, -l.re};
        break;
    }
    case 0: {
        complexvalue sq = square(z, flops);
        result = root(1 - sq.re, -sq.im, flops);
        break;
    }
    case 1:
        sincos(x, &s, &c);
        result = {s * std::cosh(y), std::sinh(y) * c};
        break;
    case 2:
        sincos(x, &s, &c);
        result = {c * std::cosh(y), -(std::sinh(y) * s)};
        break;
    case 3: {
        sincos(x, &s, &c);
        double sh = std::sinh(y), ch = std::cosh(y);
        result = quotient(s * ch, c * sh, c * ch, -(s * sh), flops);
        break;
    }
    case 4: {
        complexvalue sq = square(z, flops);
        result = root(sq.re + 1, sq.im, flops);
        break;
    }
    case 5:
        sincos(y, &s, &c);
        result = {c * std::sinh(x), std::cosh(x) * s};
        break;
    case 6:
        sincos(y, &s, &c);
        result = {c * std::cosh(x), std::sinh(x) * s};
        break;
    default: {
        double sh = std::sinh(x), ch = std::cosh(x);
        sincos(y, &s, &c);
        result = quotient(c * sh, s * ch, ch * c, s * sh, flops);
        break;
    }
    }
    flops += w.closing[code + 7];
    return result;
}

// The real function of a code; sin and cos flushed near 0.
double realcircular(int code, double x, double& flops) {
    switch (code) {
    case -7: return std::atanh(x);
    case -6: return std::acosh(x);
    case -5: return std::asinh(x);
    case -4: return std::sqrt(x * x + (-1.0));
    case -3: return std::atan(x);
    case -2: return std::acos(x);
    case -1: return std::asin(x);
    case 0: return std::sqrt(1.0 - x * x);
    case 1: flops += 1; return flushed(std::sin(x));
    case 2: flops += 1; return flushed(std::cos(x));
    case 3: return std::tan(x);
    case 4: return std::sqrt(x * x + 1.0);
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
