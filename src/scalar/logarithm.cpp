// LOGARITHM: the logarithm of L to the base R, the quotient of two natural
// logarithms. A real is never taken into the complex plane (a negative one
// has the logarithm NaN); a complex number's logarithm has its angle in
// (-pi, pi]. Every result is a real or a complex number, never demoted, and
// no pair is a domain error.
#include <cmath>
#include <cstdint>

#include "scalar/logarithm.h"

namespace {

// Log z, its magnitude unscaled; next to 1 without cancellation.
inline complexvalue complexlog(complexvalue z) {
    const double parts[2] = {z.re, z.im};
    return {lognorm(z.re * z.re + z.im * z.im, parts, 2), zeroangle(z.im, z.re)};
}

// The quotients with a complex logarithm go by k, the reciprocal of the
// divisor's squared magnitude.
inline complexvalue complexbyreal(complexvalue n, double d) {
    double k = 1 / (d * d);
    return {n.re * d * k, n.im * d * k};
}

inline complexvalue realbycomplex(double n, complexvalue d) {
    double k = 1 / (d.re * d.re + d.im * d.im);
    return {n * d.re * k, -(n * d.im * k)};
}

inline complexvalue complexbycomplex(complexvalue n, complexvalue d) {
    double k = 1 / (d.re * d.re + d.im * d.im);
    return {(n.re * d.re + n.im * d.im) * k, (n.im * d.re - n.re * d.im) * k};
}

}  // namespace

template <uint32_t KL, uint32_t KR>
uint32_t LogarithmRule::pair(const element& l, const element& r, element& out, pair_context& pc) {
    if constexpr (KL != COMPLEX && KR != COMPLEX) {
        out.kind = REAL;
        out.value.real = std::log(realof<KL>(l)) / std::log(realof<KR>(r));
        pc.flops += 3;
        return HASREAL;
    } else if constexpr (KR != COMPLEX) {
        writecomplex(out, complexbyreal(complexlog(complexof<KL>(l)), std::log(realof<KR>(r))));
        pc.flops += 13;
    } else if constexpr (KL != COMPLEX) {
        writecomplex(out, realbycomplex(std::log(realof<KL>(l)), complexlog(complexof<KR>(r))));
        pc.flops += 15;
    } else {
        writecomplex(out, complexbycomplex(complexlog(complexof<KL>(l)), complexlog(complexof<KR>(r))));
        pc.flops += 25;
    }
    return HASCOMPLEX;
}

DYADIC_FRAME_INSTANCES(LogarithmRule);

void logarithm(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<LogarithmRule>(top, instruction, quads, copy);
}
