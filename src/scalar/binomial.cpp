// BINOMIAL: R! / (L! (R - L)!) by the binomial kernels, a real for two
// integers or reals, a complex number (never demoted) when either is
// complex, an imaginary part below the operation's comparison tolerance
// counting as none. A code the kernel leaves is the pair's message.
#include <cstdint>

#include "binomial.h"

template <uint32_t KL, uint32_t KR>
uint32_t BinomialRule::pair(const element& l, const element& r, element& out, pair_context& pc) {
    if constexpr (KL != COMPLEX && KR != COMPLEX) {
        double value = binom(realof<KL>(l), realof<KR>(r));
        if (aplerr) refuse(aplerr, pc.top, pc.instruction);
        out.kind = REAL;
        out.value.real = value;
        out.form = FORM_NUMBER;
        out.attributes = 0;
        return HASREAL;
    } else {
        complexvalue k = complexof<KL>(l), n = complexof<KR>(r);
        double lower[2] = {k.re, k.im}, upper[2] = {n.re, n.im}, value[2];
        binomC(lower, upper, value, pc.tolerance);
        if (aplerr) refuse(aplerr, pc.top, pc.instruction);
        writecomplex(out, {value[0], value[1]});
        // the form is written beside a left scalar, and of two complex
        // operands also in the same-rank case
        uint32_t side = pc.shape.orientation;
        if (side == PAIR_LEFTSCALAR || (KL == KR && side == PAIR_SAMERANK)) {
            out.form = FORM_NUMBER;
            out.attributes = 0;
        }
        return HASCOMPLEX;
    }
}

DYADIC_FRAME_INSTANCES(BinomialRule);

void binomial(space** top, space* instruction, space* quads, int copy) {
    dyadic_main<BinomialRule>(top, instruction, quads, copy);
}

void binomial(foldrun& run) { dyadic_fold<BinomialRule>(run); }
