// Wide integers: the arithmetic against 128-bit integers where those hold
// it, the floored division's identity at every width up to a product of
// the widest doubles, and the conversions from and to doubles, rounded once.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "tavrin/wideinteger.h"

namespace {

// An integer below 2^62 as a wide integer, through an exact double pair.
wideinteger wide(int64_t v) {
    double high = static_cast<double>(v / (int64_t{1} << 31)), low = static_cast<double>(v % (int64_t{1} << 31));
    return scaledinteger(high, -31) + scaledinteger(low, 0);
}

__int128 narrow(const wideinteger& w) {
    __int128 v = 0;
    for (int i = w.length - 1; i >= 0; i--) v = v * (__int128{1} << 32) + w.limb[i];
    return w.negative ? -v : v;
}

TEST(WideInteger, ArithmeticAgreesWith128Bits) {
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int64_t> values(-(int64_t{1} << 61), int64_t{1} << 61);
    for (int k = 0; k < 2000; k++) {
        int64_t x = values(random) >> (k % 60), y = values(random) >> (k * 7 % 60);
        if (k % 97 == 0) y = 0;
        wideinteger a = wide(x), b = wide(y);
        ASSERT_EQ(narrow(a), x);
        EXPECT_EQ(narrow(a + b), __int128{x} + y) << x << " + " << y;
        EXPECT_EQ(narrow(a - b), __int128{x} - y) << x << " - " << y;
        EXPECT_EQ(narrow(a * b), __int128{x} * y) << x << " * " << y;
        EXPECT_EQ(compare(a, b), (x > y) - (x < y)) << x << " <=> " << y;
        if (y > 0) {
            wideinteger q, r;
            floordivide(a, b, q, r);
            __int128 fq = x / y, fr = x % y;
            if (fr < 0) fr += y, fq -= 1;
            EXPECT_EQ(narrow(q), fq) << x << " / " << y;
            EXPECT_EQ(narrow(r), fr) << x << " mod " << y;
        }
    }
}

// x = q d + r with 0 <= r < d, for operands as wide as the products of
// the largest and the smallest doubles, and divisors of one limb to all.
TEST(WideInteger, FlooredDivisionAtEveryWidth) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> mantissas(1, 2);
    std::uniform_int_distribution<int> exponents(-1074, 1023);
    auto anyinteger = [&] {
        double x = std::ldexp(mantissas(random), exponents(random));
        return scaledinteger(random() & 1 ? -x : x, -1074);
    };
    for (int k = 0; k < 500; k++) {
        wideinteger x = anyinteger() * anyinteger() + anyinteger(), d = anyinteger() * (k % 3 ? anyinteger() : wide(7));
        d.negative = false;
        if (d.length == 0) continue;
        wideinteger q, r;
        floordivide(x, d, q, r);
        EXPECT_EQ(compare(q * d + r, x), 0) << k;
        EXPECT_FALSE(r.negative) << k;
        EXPECT_LT(compare(r, d), 0) << k;
    }
}

// Every double, taken as an integer in units of 2^-1074 and back; sums and
// ties rounded to the nearest double, ties to even, with the bits far
// below the last one deciding.
TEST(WideInteger, DoublesInAndOut) {
    const double values[] = {1, -1, 0.1, DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, -5e-324, 3.0e-310, 1e300, 12345.678};
    for (double v : values) {
        EXPECT_EQ(scaleddouble(scaledinteger(v, -1074), -1074), v) << v;
        EXPECT_EQ(scaleddouble(scaledinteger(v, -1074) * wide(3), -1074), v * 3) << v;
    }
    wideinteger one = wide(1), even = scaledinteger(0x1p53, 0), odd = scaledinteger(0x1p53 + 2, 0);
    EXPECT_EQ(scaleddouble(even + one, 0), 0x1p53);           // a tie goes to the even neighbour
    EXPECT_EQ(scaleddouble(odd + one, 0), 0x1p53 + 4);        // and from the odd one up
    // 2^53 + 1 in units of 2^-1000 is a tie; one unit more, 1000 bits below
    // the last one, decides it.
    wideinteger tie = scaledinteger(0x1p53, -1000) + scaledinteger(1, -1000);
    EXPECT_EQ(scaleddouble(tie, -1000), 0x1p53);
    EXPECT_EQ(scaleddouble(tie + one, -1000), 0x1p53 + 2);
    EXPECT_EQ(scaleddouble(tie - one, -1000), 0x1p53);
    EXPECT_EQ(scaleddouble(scaledinteger(DBL_MAX, 0) * wide(2), 0), INFINITY);
    EXPECT_EQ(scaleddouble(wideinteger{}, 0), 0.0);
}

// Below the normal numbers the last bit is 2^-1074: the integer is rounded
// to it once, not first to 53 bits and then again. 2^-1074 (1.5 - 2^-60)
// rounds down; ties go to the even multiple, and 0 is even; the largest
// subnormal less half a unit rounds up into the normal numbers.
TEST(WideInteger, SubnormalsRoundOnce) {
    auto power = [](int k) { return scaledinteger(1, -k); };  // 2^k
    struct roundcase {
        wideinteger w;
        int exponent;
        double expected;
    };
    const roundcase cases[] = {
        {power(126) + power(125) - power(66), -1200, 0x1p-1074},
        {power(126) + power(125), -1200, 0x1p-1073},
        {power(125), -1200, 0.0},
        {power(125) + wide(1), -1200, 0x1p-1074},
        {power(127) + power(125), -1200, 0x1p-1073},
        {power(127) + power(125) + wide(1), -1200, 0x1.8p-1073},
        {scaledinteger(0x1.fffffffffffffp52, 0) * power(125), -1200, 0x1p-1022},
        {scaledinteger(0x1.ffffffffffffep51, 0) * power(200) - power(100), -1274, 0x1.ffffffffffffep-1023},
    };
    for (const roundcase& c : cases) EXPECT_EQ(scaleddouble(c.w, c.exponent), c.expected) << c.expected;
    std::mt19937_64 random(3);
    for (int k = 0; k < 2000; k++) {
        int shift = 1 + static_cast<int>(random() % 70);
        unsigned __int128 w = (static_cast<unsigned __int128>(random()) << 64 | random()) >> (76 - shift);
        unsigned __int128 q = w >> shift, rest = w - (q << shift), half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (q & 1))) q++;
        wideinteger x;
        for (int limb = 0; limb < 4; limb++)
            x = x + scaledinteger(static_cast<double>(static_cast<uint32_t>(w >> (32 * limb))), -32 * limb);
        EXPECT_EQ(scaleddouble(x, -1074 - shift), std::ldexp(static_cast<double>(q), -1074)) << k;
    }
}

}  // namespace
