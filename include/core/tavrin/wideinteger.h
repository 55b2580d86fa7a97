// Integers wide enough for exact arithmetic on doubles: every double is an
// integer times 2^-1074 of at most 2098 bits, so that the product of two
// such integers, and the sum of two products, fit in 4352 bits.
#pragma once

#include <cstdint>

struct wideinteger {
    static constexpr int LIMBS = 136;  // of 32 bits
    bool negative = false;
    int length = 0;  // limbs in use; 0 is the number 0
    uint32_t limb[LIMBS];
};

// x / 2^exponent for a finite x, exact where x is a multiple of 2^exponent,
// else truncated towards 0.
wideinteger scaledinteger(double x, int exponent);

// w 2^exponent rounded to the nearest double (ties to even); infinite
// where that overflows.
double scaleddouble(const wideinteger& w, int exponent);

// w 2^bits, truncated towards 0 where bits is negative; the result must
// fit the limbs.
wideinteger shifted(const wideinteger& w, int bits);

// The number of bits of |w|: 0 for 0.
int bitlength(const wideinteger& w);

wideinteger operator+(const wideinteger& x, const wideinteger& y);
wideinteger operator-(const wideinteger& x, const wideinteger& y);
wideinteger operator*(const wideinteger& x, const wideinteger& y);

// x = q d + r with 0 <= r < d, for d > 0: the floored quotient.
void floordivide(const wideinteger& x, const wideinteger& d, wideinteger& q, wideinteger& r);

// -1, 0 or 1 as x is less than, equal to or greater than y.
int compare(const wideinteger& x, const wideinteger& y);
