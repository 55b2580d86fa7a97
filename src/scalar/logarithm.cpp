// LOGARITHM: the logarithm of L to the base R, the quotient of two natural
// logarithms. A real is never taken into the complex plane (a negative one
// has the logarithm NaN); a complex number's logarithm has its angle in
// (-pi, pi]. Every result is a real or a complex number, never demoted, and
// no pair is a domain error.
#include <cmath>
#include <cstdint>

#include "logarithm.h"

namespace {

// Log z, its magnitude without overflow; next to 1 without cancellation.
inline complexvalue complexlog(complexvalue z) {
    const double parts[2] = {z.re, z.im};
    return {lognorm(z.re * z.re + z.im * z.im, parts, 2), zeroangle(z.im, z.re)};
}

// The quotients with a complex logarithm go by k, the reciprocal of the
// divisor's squared magnitude. Next to the base 1 a complex divisor's
// square may lie past the plain range: it is formed in long double there.
inline complexvalue complexbyreal(complexvalue n, double d) {
    double k = 1 / (d * d);
    return {n.re * d * k, n.im * d * k};
}

template <class F> inline complexvalue realbycomplex(double n, complexvalue d) {
    F c = d.re, s = d.im;
    F k = 1 / (c * c + s * s);
    return {static_cast<double>(n * c * k), static_cast<double>(-(n * s * k))};
}

template <class F> inline complexvalue complexbycomplex(complexvalue n, complexvalue d) {
    F c = d.re, s = d.im;
    F k = 1 / (c * c + s * s);
    return {static_cast<double>((n.re * c + n.im * s) * k), static_cast<double>((n.im * c - n.re * s) * k)};
}

inline bool plaindivisor(complexvalue d) { return plainsquares(d.re * d.re + d.im * d.im); }

// ln x / ln base; the C library's log2 and log10 for the bases 2 and 10,
// exact at their powers.
inline double realquotient(double x, double base) {
    if (base == 10) return std::log10(x);
    if (base == 2) return std::log2(x);
    return std::log(x) / std::log(base);
}

}  // namespace

template <uint32_t KL, uint32_t KR>
uint32_t LogarithmRule::pair(const element& l, const element& r, element& out, pair_context& pc) {
    if constexpr (KL != COMPLEX && KR != COMPLEX) {
        out.kind = REAL;
        out.value.real = realquotient(realof<KL>(l), realof<KR>(r));
        pc.flops += 3;
        return HASREAL;
    } else if constexpr (KR != COMPLEX) {
        writecomplex(out, complexbyreal(complexlog(complexof<KL>(l)), std::log(realof<KR>(r))));
        pc.flops += 13;
    } else if constexpr (KL != COMPLEX) {
        double n = std::log(realof<KL>(l));
        complexvalue d = complexlog(complexof<KR>(r));
        writecomplex(out, plaindivisor(d) ? realbycomplex<double>(n, d) : realbycomplex<long double>(n, d));
        pc.flops += 15;
    } else {
        complexvalue n = complexlog(complexof<KL>(l)), d = complexlog(complexof<KR>(r));
        writecomplex(out, plaindivisor(d) ? complexbycomplex<double>(n, d) : complexbycomplex<long double>(n, d));
        pc.flops += 25;
    }
    return HASCOMPLEX;
}

DYADIC_FRAME_INSTANCES(LogarithmRule);

void logarithm(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<LogarithmRule>(top, instruction, quads, copy);
}

void logarithm(foldrun& run) { dyadic_fold<LogarithmRule>(run); }
