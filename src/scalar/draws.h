// What ROLL and RANDOM share: the scale of a draw and the roll of a
// character. A draw r lies from 1 to 2147483646; the orders of the
// multiplications below are part of each rule.
#pragma once

#include <cmath>

#include "monadic_frame.h"

constexpr double DRAWSCALE = 4.656612875245797e-10;      // 1 / 2147483647
constexpr double CHARACTERSCALE = 4.656612805856859e-10;  // 1 / (2^31 + 31)

inline double drawn(monadic_context& mc) { return static_cast<double>(PRNGS(mc.prng)); }

// A character from the blank up to c (from c + 2 up to the blank below it).
inline uint32_t rollcharacter(element& r, unsigned char c, monadic_context& mc) {
    double t = std::trunc((drawn(mc) * (c - 31)) * CHARACTERSCALE);
    r.kind = ASCII;
    r.form = 0;
    r.attributes = DRAWN;
    r.value.ascii = static_cast<unsigned char>(t + 32);
    mc.flops += 3;
    return HASASCII | ISPROBABLE;
}

// A drawn number: FORM_NUMBER and DRAWN alone, whatever the operand had.
template <uint32_t K> inline uint32_t drawnnumber(element& r, const double* q, monadic_context& mc) {
    r.kind = K;
    r.form = FORM_NUMBER;
    r.attributes = DRAWN;
    writeparts<K>(r, q, mc.octonion);
    return kindbit(K) | ISPROBABLE;
}
