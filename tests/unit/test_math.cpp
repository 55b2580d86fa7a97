// The numeric kernels against the values their users rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

#include "tavrin/coprocessor.h"
#include "tavrin/math.h"

namespace {
constexpr double PI = std::numbers::pi;
constexpr double INF = std::numeric_limits<double>::infinity();
const double QNAN = std::numeric_limits<double>::quiet_NaN();

// The operations a call adds to slot 0's running count.
double flopsof(const std::function<void()>& call) {
    from_coprocessor[0].current_flops.store(0);
    call();
    return from_coprocessor[0].current_flops.load();
}

void expectparts(const double* actual, const std::vector<double>& expected, double tolerance,
                 const char* what) {
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " part " << i;
    }
}

// ------------------------------------------------ past e^t, next to 1
// unit e^t where e^t overflows: the part that fits, rounded once, with the
// digits of a subnormal unit; a zero unit keeps its sign beside e^inf.
TEST(TimesExp, PartsThatFitBesideAnOverflow) {
    struct Case {
        double unit, t;
        int twos;
        double expected;
    } cases[] = {
        {1e-20, 800, 0, INF},
        {-2.5e-300, 1000, 0, -4.9251777850426171e+134},
        {4.9e-320, 1300, 0, 1.8751466358040525e+245},
        {1e-300, 720, -1, 2460350465131.9077},
        {-0.5, 709, 1, -8.218407461554972e+307},
        {0.75, -800, 0, 0.75 * std::exp(-800.0)},
        {0.5, 1e6, 0, INF},
        {-0.5, -1e6, 0, -0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timesexp(c.unit, c.t, c.twos), c.expected) << c.unit << " " << c.t;
    }
    EXPECT_TRUE(std::signbit(timesexp(-0.0, INF)));
    EXPECT_EQ(timesexp(0.0, INF), 0.0);
    EXPECT_TRUE(std::isnan(timesexp(QNAN, 800)));
    EXPECT_TRUE(std::isnan(timesexp(0.5, QNAN)));
}

// log sqrt(x^2 + ...) next to 1 keeps the digits that the rounded sum of
// the squares loses, for two parts and for more; away from 1 it is the
// plain form, and where the squares overflow or underflow the wide one.
TEST(LogNorm, NextToOneAndAwayFromIt) {
    struct Case {
        std::vector<double> parts;
        double expected;
    } cases[] = {
        {{1.000000000001475, 4.437031777097834e-09}, 1.4750521541413905e-12},
        {{0.6, 0.8}, 2.2204460492503132e-17},
        {{1.0, 1e-8}, 4.9999999999999999e-17},
        {{-1.0, 1e-20, 0, 0}, 5e-41},
        {{-2.0, 1e-10, 0, 0}, std::log(2.0)},
        {{3.0, 4.0}, std::log(5.0)},
        {{1e200, 1.0}, 460.51701859880916},
        {{3e-200, 4e-200}, -458.907580686375},
        {{1e300, 1e300, 1e300, 1e300}, 691.4686750787737},
        {{1.7e308, 1.7e308}, 710.0734104835083},
        {{0.0, 0.0}, -INF},
    };
    for (const Case& c : cases) {
        double squares = 0;
        for (double p : c.parts) squares += p * p;
        double got = lognorm(squares, c.parts.data(), static_cast<int>(c.parts.size()));
        if (std::isinf(c.expected)) {
            EXPECT_EQ(got, c.expected) << c.parts[0] << " " << c.parts[1];
        } else {
            EXPECT_NEAR(got, c.expected, 2.5e-16 * std::fabs(c.expected)) << c.parts[0] << " " << c.parts[1];
        }
    }
    double one[2] = {1.0, 0.0};
    EXPECT_EQ(lognorm(1.0, one, 2), 0.0);
    double unknown[2] = {QNAN, 1.0};
    EXPECT_TRUE(std::isnan(lognorm(QNAN, unknown, 2)));
}

// Next to 1 the squares less 1 are exact whichever part lies next to 1, in
// every position: the logarithm is half of them, rounded once. Before, a
// part next to 1 after others left the roundings of sums next to 1 in
// the rest, 1.75e5 ulps of the first of these.
TEST(LogNorm, APartNextToOneInEveryPosition) {
    struct Case {
        std::vector<double> parts;
        double expected;
    } cases[] = {
        {{4.749335714135958E-07, -5.592692200036709E-07, 0.9999999999996901, -2.8527624269569833E-07},
         4.8044423424231814e-26},
        {{2.1763086559559093E-06, 1.4366415369883604E-06, 0.9999999999954261, 1.5321668844850245E-06},
         1.0460947623335292e-23},
        {{1.2831207749286315E-07, 9.71301964503671E-07, 0.9999999999984983, 8.972503981394621E-07,
          3.561237600218073E-07, 4.268672601598426E-08, 4.100435404206008E-07, 9.703832025053974E-07},
         1.1276997457559261e-24},
        {{1.4891472289149485e-06, 0.9999999999988912}, 5.941997831947565e-27},
    };
    for (Case& c : cases) {
        for (size_t turn = 0; turn < c.parts.size(); turn++) {
            double squares = 0;
            for (double p : c.parts) squares += p * p;
            EXPECT_EQ(lognorm(squares, c.parts.data(), static_cast<int>(c.parts.size())), c.expected)
                << c.parts.size() << " parts, turned " << turn;
            std::rotate(c.parts.begin(), c.parts.begin() + 1, c.parts.end());
        }
    }
}

// Beside a part +-1 the squares less 1 are those of the other parts, to
// some 2^-63 of themselves on every road: past 2^-40, compensated below it,
// and exact below 2^-90 or beside a part below 2^-480; the part +-1 before,
// between or after the others.
TEST(LogNorm, SquaresLessOneOnEveryRoad) {
    const std::vector<double> smalls[] = {
        {3e-6, -4e-6},     {1e-13, 2e-13},  {-5e-22, 7e-21}, {1e-50},       {1e-200},
        {1e-170, -1e-160}, {0.0, 0x1p-50}, {1e-13, 1e-150}, {4.9e-324, 0.0}, {1e-16, 2e-16, -3e-16, 4e-16, 5e-16, 6e-16, 7e-16},
    };
    for (const std::vector<double>& small : smalls) {
        long double exact = 0;
        for (double p : small) exact += static_cast<long double>(p) * p;
        for (size_t at = 0; at <= small.size(); at++) {
            std::vector<double> parts = small;
            parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(at), at % 2 ? -1.0 : 1.0);
            long double got = squaresless1(parts.data(), static_cast<int>(parts.size()));
            EXPECT_LE(std::fabs(got - exact), 0x1p-62L * exact) << small[0] << ", 1 at " << at;
        }
    }
}
// ln(1 + u) / 2 next to 0 to some 2^-62 of itself, on both sides of 2^-20,
// and below the doubles; past 2^-20 within an ulp.
TEST(LogNorm, HalfLog1pToTwiceTheDigits) {
    struct Case {
        long double u;
        double hi;
        long double tolerance;
    } cases[] = {
        {0x1p-21L, 0x1.fffff800002abp-23, 0x1p-62L},
        {-0x3p-22L, -0x1.8000090000480p-22, 0x1p-62L},
        {0.5L, 0x1.9f323ecbf984cp-3, 0x1p-52L},
    };
    for (const Case& c : cases) {
        splitnumber got = halflog1p(c.u);
        long double exact = std::log1p(c.u) / 2;
        EXPECT_LE(std::fabs(splitvalue(got) - exact), c.tolerance * std::fabs(exact)) << static_cast<double>(c.u);
        EXPECT_NEAR(got.hi, c.hi, 0x1p-52 * std::fabs(c.hi)) << static_cast<double>(c.u);
    }
    splitnumber tiny = halflog1p(1e-400L);
    EXPECT_EQ(tiny.hi, 0.0);
    EXPECT_NEAR(static_cast<double>(tiny.lo / 5e-401L), 1.0, 0x1p-60);
    EXPECT_EQ(splitvalue(halflog1p(0)), 0.0L);
}

// The norm of parts whose squares leave the plain range is that of the
// parts themselves: an axis value exactly, and infinite or 0 only where the
// norm is; NaN stays NaN.
// The range tests of the norm kernels compare bit patterns: both ends
// belong, and nothing negative, infinite or NaN does.
TEST(WithinBits, EndsBelongAndNoSignOrNaNDoes) {
    const double low = 0x1p-968, high = 0x1p968;
    struct Case {
        double v;
        bool inside;
    } cases[] = {
        {low, true},
        {high, true},
        {1.0, true},
        {std::nextafter(low, 0.0), false},
        {std::nextafter(high, INF), false},
        {0.0, false},
        {-0.0, false},
        {-1.0, false},
        {5e-324, false},
        {INF, false},
        {QNAN, false},
        {-QNAN, false},
    };
    for (const Case& c : cases) EXPECT_EQ(withinbits(c.v, low, high), c.inside) << c.v;
    EXPECT_TRUE(withinbits(std::numeric_limits<double>::max(), low, std::numeric_limits<double>::max()));
}

TEST(Norm, PastThePlainRangeOfTheSquares) {
    struct Case {
        std::vector<double> parts;
        double expected;
    } cases[] = {
        {{3e200, 4e200}, 4.9999999999999995e+200},
        {{3e-200, 4e-200}, 5e-200},
        {{1e200, 0.0}, 1e200},
        {{0.0, -1e-310}, 1e-310},
        {{5e-324, 5e-324}, 5e-324},
        {{1e300, 1e300, 1e300, 1e300}, 2e300},
        {{1e-160, 1e-160, 1e-160, 1e-160, 1e-160, 1e-160, 1e-160, 1e-160}, 2.8284271247461901e-160},
        {{1.5e308, 1.5e308}, INF},
        {{-INF, 1.0}, INF},
        {{0.0, 0.0}, 0.0},
        {{3.0, 4.0}, 5.0},
    };
    for (const Case& c : cases) {
        double squares = 0;
        for (double p : c.parts) squares += p * p;
        EXPECT_EQ(norm(squares, c.parts.data(), static_cast<int>(c.parts.size())), c.expected) << c.parts[0];
    }
    const double unknown[2] = {QNAN, 1.0};
    EXPECT_TRUE(std::isnan(norm(QNAN, unknown, 2)));
}

// A quotient whose numerators or divisor leave the plain range is formed
// again in long double: it fits wherever the quotient does, and the plain
// one is kept where nothing left it, a zero divisor included.
TEST(QuotientParts, WideOnlyWhereThePlainOneLeavesTheRange) {
    struct Case {
        double a, b, c, d;  // (a + bi) / (c + di)
        double re, im;
    } cases[] = {
        {1e200, 1e200, 1e200, 1e200, 1, 0},
        {1, 0, 1e200, 1e200, 5e-201, -5e-201},
        {1e308, 1e308, 1, 1, 1e308, 0},
        {1e-300, 1e-300, 1e-10, 1e-10, 9.9999999999999993e-291, 0},
        {3, 4, 1, 2, 2.2, -0.4},
    };
    auto terms = [](auto a, auto b, auto c, auto d) {
        using F = decltype(a);
        return fraction<F, 2>{{a * c + b * d, b * c - a * d}, c * c + d * d};
    };
    for (const Case& t : cases) {
        double q[2];
        quotientparts(terms(t.a, t.b, t.c, t.d),
                      [&] { return terms(static_cast<long double>(t.a), static_cast<long double>(t.b),
                                         static_cast<long double>(t.c), static_cast<long double>(t.d)); },
                      q, 2);
        EXPECT_NEAR(q[0], t.re, 2.3e-16 * std::fabs(t.re)) << t.a << " " << t.c;
        EXPECT_NEAR(q[1], t.im, 2.3e-16 * std::fabs(t.im)) << t.a << " " << t.c;
    }
    double q[2];
    quotientparts(terms(1.0, 1.0, 0.0, 0.0), [&] { return terms(1.0L, 1.0L, 0.0L, 0.0L); }, q, 2);
    EXPECT_TRUE(std::isnan(q[0]) && std::isnan(q[1]));
}

// ------------------------------------------- twice the digits of a double
// hi + lo against a reference hi + lo (from mpmath) to 2^-100 of its size:
// what a power multiplies by its exponent must hold that many digits.
void expectsplit(splitnumber got, double hi, double lo, const char* what) {
    long double error = (static_cast<long double>(got.hi) - hi) + (got.lo - lo);
    EXPECT_LE(std::fabs(error), 0x1p-100L * std::fabs(hi)) << what << " " << got.hi << " " << hi;
}

struct splitcase {
    double first, second, hi, lo;
};

// ln |a + bi| next to 1, where the squares' sum less 1 holds all the digits,
// on a power of 2, and past the plain range of the squares, where the parts
// are scaled.
TEST(TwiceTheDigits, LogarithmOfTheNorm) {
    const splitcase cases[] = {
        {3.0, 4.0, 0x1.9c041f7ed8d33p+0, 0x1.abf7dde94581dp-54},
        {0.6, 0.8, 0x1.999999999999ap-56, -0x1.47ae147ae147bp-111},
        {2.0, 0.0, 0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56},
        {1.0000000000000002, 0.0, 0x1.fffffffffffffp-53, 0x1.5555555555554p-158},
        {0.7, 0.7, -0x1.4b004bce0ac17p-7, 0x1.dd20d0b47f059p-61},
        {1e300, 1e300, 0x1.598fa10585efcp+9, 0x1.cd811cd6c3202p-45},
        {3e-310, 4e-310, -0x1.6418918519e41p+9, -0x1.e68e680a9263ap-45},
        {1e-320, 0.0, -0x1.7069e3078e52dp+9, 0x1.2e4d139777dd0p-45},
        {1.7e308, 1.7e308, 0x1.63096583c4ed0p+9, -0x1.f1bebb869c4ebp-45},
        {123.456, -0.001, 0x1.343774f3eb3aap+2, -0x1.f1f5d5d2d5205p-53},
    };
    for (const splitcase& c : cases) expectsplit(preciselognorm(c.first, c.second), c.hi, c.lo, "log");
    splitnumber one = preciselognorm(1.0, 0.0);
    EXPECT_EQ(one.hi, 0.0);
    EXPECT_EQ(one.lo, 0.0L);
}

// A part +-1 and one below 2^-484: ln|z| = b^2 / 2 lies below 2^-969, where
// a pair of doubles would not hold it whole (before, it came out 0), and
// is kept in lo alone, on either axis and either side of it.
TEST(TwiceTheDigits, LogarithmOfTheNormBelowTheDoubles) {
    const double cases[][2] = {{1.0, 1e-200}, {-1.0, 1e-200}, {1e-250, -1.0}, {-1.0, -1e-160}, {1.0, 4.9e-324}};
    for (const auto& c : cases) {
        splitnumber got = preciselognorm(c[0], c[1]);
        double small = std::fmin(std::fabs(c[0]), std::fabs(c[1]));
        long double half = static_cast<long double>(small) * small / 2;
        EXPECT_EQ(got.hi, 0.0) << c[0] << " " << c[1];
        EXPECT_NEAR(static_cast<double>(got.lo / half), 1.0, 0x1p-60) << c[0] << " " << c[1];
    }
}

// Next to 1 the logarithm is a^2 + b^2 - 1 over 2, which a sum of the
// squares to twice the digits, less 1, kept to 2^-54 of itself at worst:
// points on and beside the unit circle, whose squares cancel all but a
// few bits of 1.
TEST(TwiceTheDigits, LogarithmOfTheNormNextToOne) {
    const splitcase cases[] = {
        {0x1.dfba442e49056p-1, 0x1.65cd1c5064e61p-2, 0x1.452788633ad14p-55, 0x1.8c0a6664d70ccp-112},
        {0x1.fffffe0000000p-1, 0x1.035efa3d150a5p-29, -0x1.0000007fdf273p-24, 0x1.47b9c029fa7fep-78},
        {0x1.ffffffffffff8p-1, 0x1.d622567196942p-27, -0x1.ca09de5fbd7bep-51, 0x1.5bacb63f6c77bp-111},
        {0x1.fda3e42e06164p-1, 0x1.88cdf7fae45f7p-4, -0x1.182fc5aef849fp-55, 0x1.daaeed4e23f0bp-111},
        {0x1.ffcba5a6430fep-3, 0x1.efc14c03fd61cp-1, 0x1.ffa00c848d3f6p-45, 0x1.cf93ee5b4a1c0p-99},
        {0x1.fffffffffff00p-1, 0x1.71d2af7ed9db2p-28, -0x1.ffbd37de96057p-46, 0x1.72c587e22cefdp-101},
        {0x1.5544e044081e9p-3, 0x1.f8d76e2616eafp-1, 0x1.ebe3ad45fa602p-55, -0x1.9891929396e73p-109},
    };
    for (const splitcase& c : cases) {
        splitnumber got = preciselognorm(c.first, c.second);
        long double error = (static_cast<long double>(got.hi) - c.hi) + (got.lo - c.lo);
        EXPECT_LE(std::fabs(error), 0x1p-102L * std::fabs(c.hi)) << c.first << " " << c.second;
    }
}

// atan2(b, a) in every quadrant and at the ends of the eighths it is reduced
// by; pi on the negative real axis whatever the sign of the zero; an angle
// below the doubles' digits kept in long double alone.
TEST(TwiceTheDigits, Angle) {
    const splitcase cases[] = {
        {1.0, 1.0, 0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
        {1.0, -1.0, 0x1.2d97c7f3321d2p+1, 0x1.a79394c9e8a0ap-54},
        {-1.0, -1.0, -0x1.2d97c7f3321d2p+1, -0x1.a79394c9e8a0ap-54},
        {1.0, 0.0, 0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54},
        {-1.0, -0.0, -0x1.921fb54442d18p+0, -0x1.1a62633145c07p-54},
        {0.0, -1.0, 0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53},
        {-0.0, -1.0, 0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53},
        {3.0, 4.0, 0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
        {1.0, 8.0, 0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
        {0.0625, 1.0, 0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
        {1.0, 1e-10, 0x1.921fb543d4de0p+0, 0x1.408aa57645c22p-54},
        {1e-300, 1.0, 0x1.56e1fc2f8f359p-997, 0.0},
        {2.5, -7.3, 0x1.67e400732bcf7p+1, -0x1.2de8942767492p-54},
        {-1e-200, -3.0, -0x1.921fb54442d18p+1, -0x1.1a62633145c07p-53},
    };
    for (const splitcase& c : cases) expectsplit(preciseangle(c.first, c.second), c.hi, c.lo, "angle");
    splitnumber zero = preciseangle(0.0, 2.0), tiny = preciseangle(-1e-320, 3.0);
    EXPECT_EQ(zero.hi, 0.0);
    EXPECT_EQ(zero.lo, 0.0L);
    EXPECT_EQ(tiny.hi, 0.0);
    EXPECT_EQ(tiny.lo, static_cast<long double>(-1e-320) / 3);
    expectsplit(preciseangle(1e-320, -3.0), 0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, "angle beside pi");
}

// The norm's rest, the product's and the sum's rounding kept, their overflow
// left without a rest; the sine and cosine turned by the rest of the angle.
TEST(TwiceTheDigits, NormArithmeticAndSine) {
    const double exact[2] = {3.0, 4.0}, rest[2] = {1.0, 1e-10}, three[3] = {0.1, 0.2, 0.3};
    splitnumber five = precisenorm(exact, 2);
    EXPECT_EQ(five.hi, 5.0);
    EXPECT_EQ(five.lo, 0.0L);
    expectsplit(precisenorm(rest, 2), 1.0, 0x1.79ca10c924224p-68, "norm");
    expectsplit(precisenorm(three, 3), 0x1.7f254dab9cc3ap-2, 0x1.e5b3107742e0bp-56, "norm of three");

    splitnumber product = splitproduct({0.1, 0}, 3.0);
    EXPECT_EQ(product.hi, 0.1 * 3.0);
    EXPECT_EQ(splitvalue(product), static_cast<long double>(0.1) * 3);  // exact in long double
    EXPECT_EQ(splitproduct({1e300, 1e-20L}, 1e10).hi, INF);
    EXPECT_EQ(splitproduct({1e300, 1e-20L}, 1e10).lo, 0.0L);
    // held in lo alone: below the doubles' digits the product stays there,
    // past them it is split again
    splitnumber below = splitproduct({0, 1e-300L}, 3.0), past = splitproduct({0, 1e-300L}, 1e100);
    EXPECT_EQ(below.hi, 0.0);
    EXPECT_EQ(below.lo, 1e-300L * 3);
    EXPECT_NE(past.hi, 0.0);
    EXPECT_LE(std::fabs(splitvalue(past) / (1e-300L * 1e100) - 1), 0x1p-62L);
    splitnumber sum = splitsum({1e16, 0}, {1.0, 0.25L});
    EXPECT_EQ(sum.hi, 1e16);
    EXPECT_EQ(sum.lo, 1.25L);
    EXPECT_EQ(splitsum({1.7e308, 0}, {1.7e308, 0}).hi, INF);
    EXPECT_EQ(splitsum({1.7e308, 0}, {1.7e308, 0}).lo, 0.0L);

    struct Case {
        splitnumber angle;
        double sine, cosine;
    } angles[] = {
        {{0x1.527365c725a68p+19, 0x1.24d8956b32252p-36}, -0x1.e6dd70ef715c6p-1, 0x1.3ce6813cdbdd7p-2},
        {{0x1.0000000000555p+40, 0x1.5555555555555p-14}, -0x1.5d679a657b469p-1, -0x1.763f1303e11f6p-1},
        {{0.5, 0}, std::sin(0.5), std::cos(0.5)},
    };
    for (const Case& c : angles) {
        long double sine, cosine;
        splitsincos(c.angle, sine, cosine);
        EXPECT_NEAR(static_cast<double>(sine), c.sine, 0x1p-53) << c.angle.hi;
        EXPECT_NEAR(static_cast<double>(cosine), c.cosine, 0x1p-53) << c.angle.hi;
    }
    // some 1e-10 short of pi/2 (its three doubles): the cosine keeps its
    // digits, which hi + lo in long double, 2^-64 of the angle, would not
    const double halfpi = 0x1.921fb54442d18p+0, halfpirest = 0x1.1a62633145c07p-54, halfpilast = -0x1.f1976b7ed8fbcp-110;
    const double hi = halfpi - 1e-10;
    const long double lo = 0x1.23456789abcdp-56L;
    long double shortfall = (static_cast<long double>(halfpi - hi) + halfpirest - lo) + halfpilast;
    long double sine, cosine;
    splitsincos({hi, lo}, sine, cosine);
    EXPECT_NEAR(static_cast<double>(cosine / std::sin(shortfall)), 1.0, 0x1p-52);
    EXPECT_LE(std::fabs(cosine / std::sin(shortfall) - 1), 0x1p-60L);
    EXPECT_EQ(static_cast<double>(sine), 1.0);
}

// ---------------------------------------------- angles past 2^40 radians
// u ln|z| - v arg z and v ln|z| + u arg z reduced modulo 2 pi (mpmath),
// each to 2^-100 (of t where it passes 1: e^t has its error), for
// exponents up to the largest doubles: real bases (POW10, POWE's
// double, POW2), an angle of 2^-997 times 2^1013, complex bases.
struct hugecase {
    double a, b, u, v, thi, tlo, phihi, philo;
};

TEST(TurnedAngles, ExponentAndAngleOfAPower) {
    const hugecase cases[] = {
        {0x1.4p+3, 0, 0, 0x1.1ccf385ebc8a0p+1023, 0, 0, -0x1.b153bbbe123d9p+0, 0x1.8e0c339d3d8b9p-55},
        {0x1.5bf0a8b145769p+1, 0, 0, 0x1.1ccf385ebc8a0p+1023, 0, 0, -0x1.8c382dffa71a7p-1, -0x1.2597af4d0d50fp-60},
        {0x1p+1, 0, 0, -0x1.7e43c8800759cp+996, 0, 0, 0x1.12c6d41ed2d1fp-1, 0x1.4bccb5fa62c5fp-57},
        {0x1p+0, 0x1.56e1fc2f8f359p-997, 0x1.23a516e82d9bap+1013, 0, 0x1.059949b708f29p-981, -0x0.000a676d12c61p-1022,
         0x1.8d8c0ab40f842p+1, 0x1.2af1f79e9c0c1p-53},
        {-0x1.8p+1, 0x1p+2, 0x1p-1, 0x1.658e3ab795204p+830, -0x1.8bde01325674fp+831, 0x1.b24ed1af4833bp+773,
         -0x1.d19059620aa97p+0, 0x1.7f51299fe0488p-54},
        {0x1.3333333333333p-1, 0x1.999999999999ap-1, -0x1.4p+1, 0x1.4e718d7d7625ap+664, -0x1.3620bf47f404fp+664,
         -0x1.b34d176fa8234p+608, -0x1.728875afba223p+1, -0x1.b541da0bc902ep-53},
    };
    for (const hugecase& c : cases) {
        splitnumber t, phi;
        hugepower(c.a, c.b, c.u, c.v, t, phi);
        long double terror = (static_cast<long double>(t.hi) - c.thi) + (t.lo - c.tlo);
        long double phierror = (static_cast<long double>(phi.hi) - c.phihi) + (phi.lo - c.philo);
        EXPECT_LE(std::fabs(terror), 0x1p-100L * std::fmax(1.0, std::fabs(c.thi))) << c.a << " " << c.b << " " << c.v;
        EXPECT_LE(std::fabs(phierror), 0x1p-100L) << c.a << " " << c.b << " " << c.v;
    }
}

// Diagonals and axes turn by exact eighths: where a whole number of turns
// is made the reduced angle is 0 exactly, not its rounding, and half a turn
// is pi. A part below 2^-1100 of the other keeps its angle, the quotient of
// the parts, beside the turns: 2^-1993 of a radian times 2^996, right and
// left of the origin and above it.
TEST(TurnedAngles, WholeTurnsAndPartsFarApart) {
    struct turncase {
        double a, b, u;
        long double angle;
    };
    const turncase cases[] = {
        {1, 1, 1e300, 0},
        {0.5, -0.5, 1e25, 0},
        {-1, 1, 0x1p60, 0},
        {0, 3, 0x1p60, 0},
        {-2, 0, 0x1p70, 0},
        {1, 1, 0x1p52 + 4, 3.14159265358979323846264338327950288L},
        {0x1p996, 0x1p-997, 0x1p996, 0x1p-997L},
        {-0x1p996, -0x1p-997, 0x1p60, 0x1p-1933L},
        {0x1p-997, 0x1p996, 0x1p52, -0x1p-1941L},
        {1, 0x1p-1070, 1e300, 1e300 * 0x1p-1070L},
    };
    for (const turncase& c : cases) {
        splitnumber t, phi;
        hugepower(c.a, c.b, c.u, 0, t, phi);
        if (c.angle == 0) {
            EXPECT_EQ(phi.hi, 0) << c.a << " " << c.b << " " << c.u;
            EXPECT_EQ(phi.lo, 0) << c.a << " " << c.b << " " << c.u;
        } else {
            EXPECT_LE(std::fabs(splitvalue(phi) - c.angle), 0x1p-60L * std::fabs(c.angle)) << c.a << " " << c.b;
        }
    }
}

// The norm of a vector reduced modulo 2 pi from its exact squares, where
// the rounded norm holds none of the angle's digits: 10^17 next to 1s,
// squares past the doubles, a part far below the others.
TEST(TurnedAngles, Norms) {
    struct normcase {
        std::vector<double> parts;
        double hi, lo;
    };
    const normcase cases[] = {
        {{1e17, 1, 1}, -0x1.54495be34d914p+1, 0x1.8d201ad898b36p-53},
        {{1e300, 1e300, 1e300}, -0x1.5223fedb7bb2bp+0, 0x1.44ba1f074068cp-56},
        {{3e16, 4e16}, -0x1.54495be34d914p+0, 0x1.7611259251dedp-54},
        {{1.7e308, 1.7e308, 0, 0, 0, 0, 1e-300}, 0x1.39387ad92e219p-2, -0x1.3c5a6ded94a9fp-56},
    };
    for (const normcase& c : cases) {
        splitnumber angle = turnednorm(c.parts.data(), static_cast<int>(c.parts.size()));
        long double error = (static_cast<long double>(angle.hi) - c.hi) + (angle.lo - c.lo);
        EXPECT_LE(std::fabs(error), 0x1p-100L) << c.parts[0];
    }
}

// The exact order of two sums of squares: parts in another order tie,
// whatever the rounding of the sums; an ulp of one part decides; squares
// past the doubles and below them; all zeros.
TEST(ExactSquares, OrderAndTies) {
    const double q[4] = {8.576464863496401, 3.692454630198997, -3.574216699829349, -6.463835915022191};
    const double p[4] = {6.463835915022191, 3.692454630198997, -3.574216699829349, 8.576464863496401};
    long double d;
    EXPECT_EQ(squaresdifference(q, 4, p, 4, d), 0);
    EXPECT_EQ(d, 0.0L);
    double moved[4] = {p[0], p[1], p[2], std::nextafter(p[3], 10.0)};
    EXPECT_EQ(squaresdifference(q, 4, moved, 4, d), -1);
    EXPECT_LT(d, 0.0L);
    EXPECT_GT(d, -1e-13L);
    const double big[2] = {1.7e308, 1.7e308}, bigger[2] = {1.7e308, std::nextafter(1.7e308, INFINITY)};
    EXPECT_EQ(squaresdifference(bigger, 2, big, 2, d), 1);
    EXPECT_NEAR(static_cast<double>(d / (2.0L * 1.7e308 * (std::nextafter(1.7e308, INFINITY) - 1.7e308))), 1.0, 1e-15);
    const double tiny[2] = {5e-324, 5e-324}, one[1] = {1e-323};
    EXPECT_EQ(squaresdifference(tiny, 2, one, 1, d), -1);  // 2 units against 4
    EXPECT_GT(d, -1e-600L);
    const double zeros[3] = {0, -0.0, 0};
    EXPECT_EQ(squaresdifference(zeros, 3, zeros, 1, d), 0);
}


// ------------------------------------------------------------------ random
TEST(RandomGenerator, StepsFromKnownStates) {
    struct Case {
        int64_t state, next;
    } cases[] = {
        {123456789, 115541394},     // the first step after seed 0
        {1, 48271},
        {2147483646, 2147435376},
        {0, 2147483647},            // a multiple of the modulus is a fixed point
        {2147483647, 2147483647},
        {int64_t{2147483647} + 22925, 1106612675},  // above the modulus after a slot offset
    };
    for (const Case& c : cases) {
        int64_t state = c.state;
        EXPECT_EQ(PRNGS(&state), c.next) << "from " << c.state;
        EXPECT_EQ(state, c.next);
    }
}

TEST(RandomGenerator, SeedsAndSlotOffsets) {
    struct Case {
        uint32_t slot;
        int64_t seed, state;
    } cases[] = {
        {0, 0, 123456789},
        {1, 0, 123456789 + 22925},
        {0, 5, 5},
        {0, 2147483652, 5},
        {3, 5, 5 + 3 * 22925},
        {1023, 7, 7 + 1023 * 22925},
        // states congruent to 0 would freeze; they take the state of seed 0
        {0, 2147483647, 123456789},
        {0, 2 * int64_t{2147483647}, 123456789},
        {2, 2147483647 - 2 * 22925, 123456789 + 2 * 22925},
    };
    for (const Case& c : cases) {
        int64_t state = -1;
        SEED_PRNGS(c.slot, &state, c.seed);
        EXPECT_EQ(state, c.state) << "slot " << c.slot << " seed " << c.seed;
    }
}

TEST(RandomGenerator, RepairedSeedDoesNotFreeze) {
    int64_t repaired, plain;
    SEED_PRNGS(0, &repaired, 2147483647);
    SEED_PRNGS(0, &plain, 0);
    int64_t previous = 0;
    for (int i = 0; i < 5; i++) {
        int64_t draw = PRNGS(&repaired);
        EXPECT_EQ(draw, PRNGS(&plain));
        EXPECT_GT(draw, 0);
        EXPECT_LT(draw, 2147483647);
        EXPECT_NE(draw, previous);
        previous = draw;
    }
}

TEST(RandomGenerator, NegativeSeedComesFromTheClock) {
    int64_t state;
    int64_t before = clockseed(static_cast<int64_t>(time(nullptr)));
    SEED_PRNGS(0, &state, -1);
    int64_t after = clockseed(static_cast<int64_t>(time(nullptr)));
    EXPECT_TRUE(state == before || state == after) << state;
}

// A die rolled first thing in sessions started a second apart: the faces
// spread over all six instead of repeating for hours.
TEST(RandomGenerator, ClockSecondsApartGiveDifferentFirstDraws) {
    const int64_t start = 1797000000;  // a clock reading of late 2026
    int faces[6] = {};
    int64_t previous = 0;
    for (int64_t second = start; second < start + 6000; second++) {
        int64_t state = clockseed(second);
        ASSERT_GE(state, 1);
        ASSERT_LE(state, 2147483646);
        EXPECT_NE(state, previous) << second;
        previous = state;
        int64_t draw = PRNGS(&state);
        faces[static_cast<int>(static_cast<double>(draw) * 6 / 2147483647.0)]++;
    }
    for (int face = 0; face < 6; face++) EXPECT_NEAR(faces[face], 1000, 150) << "face " << face + 1;
    EXPECT_EQ(clockseed(start), clockseed(start));
}

TEST(RandomGenerator, GetSeedCopiesTheState) {
    int64_t source = 987654321, destination = 0;
    GetSeed(&destination, &source);
    EXPECT_EQ(destination, 987654321);
}

// ----------------------------------------------------- polar and cartesian
using Kernel = void (*)(double*, const double*);

struct EdgeCase {
    const char* what;
    Kernel kernel;
    std::vector<double> source, expected;
    double flops;
};

TEST(PolarCartesian, EdgeValuesAndWeights) {
    const EdgeCase cases[] = {
        {"polarcomplex -2", polarcomplex, {-2, 0}, {2, PI}, 6},
        {"polarcomplex 0", polarcomplex, {0, 0}, {0, 0}, 6},
        {"polarcomplex -i", polarcomplex, {0, -1}, {1, -PI / 2}, 6},
        {"polarcomplex -0 imaginary", polarcomplex, {-1, -0.0}, {1, PI}, 6},
        {"cartesiancomplex i", cartesiancomplex, {1, PI / 2}, {0, 1}, 4},
        {"polarquat 1", polarquat, {1, 0, 0, 0}, {1, 0, 0, 0}, 9},
        {"polarquat -1", polarquat, {-1, 0, 0, 0}, {1, PI, 0, 0}, 9},
        {"polarquat 2j", polarquat, {0, 0, 2, 0}, {2, 0, PI / 2, 0}, 9},
        {"polarquat 3k", polarquat, {0, 0, 0, 3}, {3, 0, 0, PI / 2}, 18},
        {"polarquat general", polarquat, {1, 1, 1, 1}, {2, PI / 4, std::atan(1 / std::sqrt(2.0)), PI / 6}, 22},
        {"cartesianquat k", cartesianquat, {1, 0, 0, PI / 2}, {0, 0, 0, 1}, 16},
        {"cartesianquat j", cartesianquat, {2, 0, PI / 2, 0}, {0, 0, 2, 0}, 10},
        {"polarocto -1", polarocto, {-1, 0, 0, 0, 0, 0, 0, 0}, {1, PI, 0, 0, 0, 0, 0, 0}, 9 + 2 + 6 + 7 + 10 + 3},
        {"polarocto e7", polarocto, {0, 0, 0, 0, 0, 0, 0, 1}, {1, PI / 2, PI / 2, PI / 2, PI / 2, PI / 2, PI / 2, PI / 2},
         16 + 2 + 10 + 12 + 18 + 20 + 24 + 28 + 1},
        {"polarocto e5", polarocto, {0, 0, 0, 0, 0, 2, 0, 0}, {2, PI / 2, PI / 2, PI / 2, PI / 2, PI / 2, 0, 0},
         11 + 2 + 10 + 12 + 18 + 20 + 3},
        {"cartesianocto five parts", cartesianocto, {1, PI / 2, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}, 25},
        {"cartesianocto e7", cartesianocto, {1, PI / 2, PI / 2, PI / 2, PI / 2, PI / 2, PI / 2, PI / 2},
         {0, 0, 0, 0, 0, 0, 0, 1}, 50},
    };
    for (const EdgeCase& c : cases) {
        double destination[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        double flops = flopsof([&] { c.kernel(destination, c.source.data()); });
        expectparts(destination, c.expected, 1e-15, c.what);
        EXPECT_EQ(flops, c.flops) << c.what;
        // in place gives the same parts
        std::vector<double> inplace = c.source;
        c.kernel(inplace.data(), inplace.data());
        for (size_t i = 0; i < c.expected.size(); i++) EXPECT_EQ(inplace[i], destination[i]) << c.what;
    }
}

TEST(PolarCartesian, FlushGivesExactZeros) {
    double d[2];
    cartesiancomplex(d, std::vector<double>{1, PI / 2}.data());
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 1.0);
    cartesiancomplex(d, std::vector<double>{3, PI}.data());
    EXPECT_EQ(d[0], -3.0);
    EXPECT_EQ(d[1], 0.0);
    double q[4];
    cartesianquat(q, std::vector<double>{1, 0, 0, PI / 2}.data());
    EXPECT_EQ(q[0], 0.0);
    EXPECT_EQ(q[3], 1.0);
    // a sine just above the threshold is kept, and so is the sine of an
    // angle below it: that is no noise
    cartesiancomplex(d, std::vector<double>{1, 2e-15}.data());
    EXPECT_EQ(d[1], std::sin(2e-15));
    cartesiancomplex(d, std::vector<double>{2, 1e-16}.data());
    EXPECT_EQ(d[0], 2.0);
    EXPECT_EQ(d[1], 2e-16);
    cartesianquat(q, std::vector<double>{1, 1e-300, 0, 1e-200}.data());
    EXPECT_EQ(q[1], 1e-300);
    EXPECT_EQ(q[3], 1e-200);
    double o[8];
    cartesianocto(o, std::vector<double>{1, PI / 2, PI / 2, PI / 2, PI / 2, PI / 2, PI / 2, 1e-18}.data());
    EXPECT_EQ(o[6], 1.0);
    EXPECT_EQ(o[7], 1e-18);
}

// The flush takes a sine or cosine for 0 where it is the noise of a large
// angle, never the sine of a small angle; a zero comes out +0, a NaN stays.
TEST(PolarCartesian, FlushRule) {
    struct row {
        const char* what;
        double got, expected;
    };
    const row rows[] = {
        {"cos pi/2", flushed(std::cos(PI / 2)), 0.0},
        {"cos 3pi/2", flushed(std::cos(3 * PI / 2)), 0.0},
        {"cos 1e-16", flushed(std::cos(1e-16)), 1.0},
        {"sin pi", flushedsine(std::sin(PI), PI), 0.0},
        {"sin -2pi", flushedsine(std::sin(-2 * PI), -2 * PI), 0.0},
        {"sin 1e-16", flushedsine(std::sin(1e-16), 1e-16), 1e-16},
        {"sin -1e-300", flushedsine(std::sin(-1e-300), -1e-300), -1e-300},
        {"sin 1e-15", flushedsine(std::sin(1e-15), 1e-15), 1e-15},
        {"sin -0", flushedsine(std::sin(-0.0), -0.0), 0.0},
        {"long double sin pi", static_cast<double>(flushedsine(std::sin(3.141592653589793238L), 3.141592653589793238L)),
         0.0},
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.got, r.expected) << r.what;
        EXPECT_FALSE(std::signbit(r.got) && r.expected == 0) << r.what;
    }
    EXPECT_TRUE(std::isnan(flushedsine(std::sin(NAN), NAN)));
    EXPECT_TRUE(std::isnan(flushed(std::cos(INFINITY))));
}

TEST(PolarCartesian, OctoWritesZerosAfterItsParts) {
    double destination[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    double source[8] = {2, 0.5, 0.5, 0.5, 0.5, 0, 0, 0};
    cartesianocto(destination, source);
    EXPECT_EQ(destination[5], 0.0);
    EXPECT_EQ(destination[6], 0.0);
    EXPECT_EQ(destination[7], 0.0);
    polarocto(destination, std::vector<double>{1, 2, 3, 4, 5, 0, 0, 0}.data());
    EXPECT_EQ(destination[5], 0.0);
    EXPECT_EQ(destination[6], 0.0);
    EXPECT_EQ(destination[7], 0.0);
}

struct RoundTrip {
    Kernel topolar, tocartesian;
    std::vector<std::vector<double>> values;
};

TEST(PolarCartesian, RoundTrips) {
    const RoundTrip trips[] = {
        {polarcomplex, cartesiancomplex, {{3, 4}, {-2, 0.5}, {-1, -1}, {0, 7}, {1e5, -3}}},
        // quaternions of any magnitude, off the axes too
        {polarquat, cartesianquat,
         {{1, 2, 3, 4}, {-1, -2, -3, 0.5}, {0, 0, 2, 0}, {0.1, -0.2, 0.3, -0.4}, {-5, 0, 0, 2}, {3, -4, 0, 0}}},
        {polarocto, cartesianocto,
         {{1, 2, 3, 4, 5, 6, 7, 8},
          {-1, 0.5, -2, 3, -0.25, 1, -1, 0},
          {2, -3, 1, 0, 4, -1, 0, 0},
          {0, 0, 0, -1, 2, 0, 0, 0},
          {-8, 1, 0, 0, 0, 0, 0, -3}}},
    };
    for (const RoundTrip& trip : trips) {
        for (const std::vector<double>& value : trip.values) {
            double polar[8], back[8];
            trip.topolar(polar, value.data());
            for (size_t i = 1; i < value.size(); i++) EXPECT_TRUE(std::isfinite(polar[i]));
            trip.tocartesian(back, polar);
            expectparts(back, value, 1e-13 * std::fabs(polar[0]), "round trip");
        }
    }
}

// ---------------------------------------------------------- ordering sign
TEST(SignedMagnitude, OrderingSign) {
    struct Case {
        std::vector<double> parts;
        double sign, flops;
    } cases[] = {
        {{0, 0, -2, 5}, -1, 5},
        {{0, 0, 0, 0}, 0, 8},
        {{QNAN, -1, 0, 0}, 1, 2},
        {{-0.0, 3, 0, 0}, 1, 4},
        {{0, 0, 0, 0, 0, 0, 0, -0.5}, -1, 15},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 16},
        {{0, 0, 0, 0, QNAN, -1, 0, 0}, 1, 10},
        {{-1e-300, 1, 1, 1, 1, 1, 1, 1}, -1, 1},
    };
    for (const Case& c : cases) {
        const std::vector<double>& p = c.parts;
        double sign = 2;
        double flops = flopsof([&] {
            sign = p.size() == 4 ? csgnquat(p[0], p[1], p[2], p[3])
                                 : csgnocto(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        });
        EXPECT_EQ(sign, c.sign);
        EXPECT_EQ(flops, c.flops);
    }
}

// ---------------------------------------------------------- contradiction
TEST(Contradiction, MeasuresAndWeights) {
    struct Case {
        uint32_t kind;
        std::vector<double> parts;
        double measure, flops;
    } cases[] = {
        {COMPLEX, {1, 0}, 0, 5},
        {COMPLEX, {1, 1}, 1, 5},
        {COMPLEX, {0, 0}, 1, 5},
        {COMPLEX, {0.5, 0.5}, 0, 5},
        {COMPLEX, {2, -3}, 0, 5},
        {COMPLEX, {QNAN, QNAN}, 1, 5},
        {QUATERNION, {1, 1, 0, QNAN}, 0.3333333333333333, 8},
        {QUATERNION, {1, 1, 1, 1}, 1, 11},
        {QUATERNION, {QNAN, 1, 0.5, 0}, 0.25, 11},
        {OCTONION, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 0, 18},
        {OCTONION, {1, 0, 1, 0, 1, QNAN, QNAN, QNAN}, 0.2, 12},
        {OCTONION, {1, 1, 1, 1, 1, 1, 1, QNAN}, 1, 16},
        {OCTONION, {1, 1, 1, 1, 1, 1, QNAN, QNAN}, 1, 14},
        // a fourth trailing NaN is an ordinary part
        {OCTONION, {1, 1, 1, 1, QNAN, QNAN, QNAN, QNAN}, 0.6, 12},
    };
    for (const Case& c : cases) {
        element e{};
        e.kind = c.kind;
        double octonion[8];
        double measure = -1;
        if (c.kind == COMPLEX) {
            e.value.complex_[0] = c.parts[0];
            e.value.complex_[1] = c.parts[1];
        } else if (c.kind == QUATERNION) {
            for (int i = 0; i < 4; i++) e.quaternion[i] = c.parts[i];
        } else {
            std::copy(c.parts.begin(), c.parts.end(), octonion);
            e.value.octonion = octonion;
        }
        double flops = flopsof([&] {
            measure = c.kind == COMPLEX      ? contradict_c(&e)
                      : c.kind == QUATERNION ? contradict_q(&e)
                                             : contradict_o(&e);
        });
        EXPECT_NEAR(measure, c.measure, 1e-15) << "kind " << c.kind << " first part " << c.parts[0];
        EXPECT_EQ(flops, c.flops);
    }
}

// -------------------------------------------------------------- factorial
TEST(Factorial, ValuesPolesAndLimits) {
    // expected: the correctly rounded x!; ulps: the relative error allowed,
    // in units of 2^-53 (0: exact)
    struct Case {
        double x, expected, ulps;
        int error;
    } cases[] = {
        {5, 120, 0, 0},
        {0, 1, 0, 0},
        {1, 1, 0, 0},
        {2, 2, 0, 0},
        {0.5, 0.88622692545275801, 2, 0},
        {-0.5, 1.772453850905516, 2, 0},
        {3.5, 11.631728396567449, 3, 0},
        {-2.5, 2.3632718012073547, 3, 0},
        {20, 2432902008176640000.0, 0, 0},
        {25, 1.5511210043330986e+25, 1, 0},
        // between 0 and 1, where the approximation once met its pole
        {1e-300, 1, 0, 0},
        {0.000001, 0.99999942278532415, 2, 0},
        {0.001, 0.99942377248459547, 2, 0},
        {0.2, 0.91816874239976061, 2, 0},
        {0.99999, 0.99999577219783299, 2, 0},
        // a long product in both directions
        {170.5, 9.4833675668247993e+307, 4, 0},
        {-170.5, 5.6482208842233255e-306, 4, 0},
        {-2, -0.0, 0, 36},
        {-1, -0.0, 0, 36},
        {171.5, INF, 0, 0},
        // far beyond the range: no long product
        {1e17, INF, 0, 0},
        {INF, INF, 0, 0},
        {-1e17, -0.0, 0, 36},
        {-INF, -0.0, 0, 36},
        {-1e10 + 0.5, 0, 0, 0},
        {-172.5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        aplerr = 99;
        double result = factor(c.x);
        EXPECT_EQ(aplerr, c.error) << c.x;
        if (c.ulps == 0) {
            EXPECT_EQ(result, c.expected) << c.x;
        } else {
            EXPECT_NEAR(result, c.expected, c.ulps * 0x1p-53 * c.expected) << c.x;
        }
        if (c.error == 36) {
            EXPECT_TRUE(std::signbit(result)) << c.x;
        }
    }
    EXPECT_TRUE(std::isfinite(factor(170)));
    aplerr = 99;
    EXPECT_TRUE(std::isnan(factor(QNAN)));
    EXPECT_EQ(aplerr, 0);
}

TEST(Factorial, ErrorWordIsPerThread) {
    aplerr = 0;
    int seen = -1;
    std::thread worker([&] {
        factor(-2);
        seen = aplerr;
    });
    worker.join();
    EXPECT_EQ(seen, 36);
    EXPECT_EQ(aplerr, 0);
}

// --------------------------------------------------------------- binomial
TEST(Binomial, IntegralAndGeneralArguments) {
    struct Case {
        double k, n, expected;
        int error;
    } cases[] = {
        {2, 5, 10, 0},
        {7, 5, 0, 0},
        {-1, 5, 0, 0},
        {2, -3, 6, 0},
        {3, -2, -4, 0},
        {-3, -1, 1, 0},
        {-4, -1, -1, 0},
        {-1, -3, 0, 0},
        {0, -7, 1, 0},
        {5, 5, 1, 0},
        {0.5, -2, 0, 40},
        {2, 4.5, 7.875, 0},
        {15, 30, 155117520, 0},
        // near the top the short side of the product is taken
        {1995, 2000, 265335665000400.0, 0},
        {1000, 2000, INF, 0},
        // a negative-integer lower index or n - k: a pole of the denominator
        {-1, 0.5, 0, 0},
        {2.5, 0.5, 0, 0},
        // huge and infinite arguments end at once
        {1e17, 1e18, INF, 0},
        {5, INF, INF, 0},
        {INF, 5, 0, 0},
        {0.5, INF, INF, 0},
        {20, -2, 21, 0},
        {-6, -2, 5, 0},
        // integral coefficients below 2^53 are exact, beside either index
        // sign; a partial product past 2^53 once rounded them
        {17, 61, 536830054536825, 0},
        {28, 55, 3824345300380220, 0},
        {15, -67, -8144022047817960, 0},
        {-62, -45, -536830054536825, 0},
        {-62, -42, 6236646703759395, 0},
        {2, 134217728, 9007199187632128, 0},
        {2, 2147483647, 2305843005992468481.0, 0},
        {1, 2147483647, 2147483647, 0},
        // past 64 bits up to the top of the doubles, the partial products
        // overflowing a double: rounded once
        {496, 1021, 3.7173447124716958e+305, 0},
        {514, 1029, 1.429820686498904e+308, 0},
        {496, -526, 3.7173447124716958e+305, 0},
        {-1023, -526, -7.6441172960685572e+305, 0},
        {512, 1030, INF, 0},
        // a negative upper index beside a lower one past 2^53, and both
        // negative past it: the steps are the smaller of the two sides of
        // the rule, each exact, not a rounded sum less the other (which
        // once ran 2^64 steps), and the sign is the indices' parities
        {9007199254740992, -1, 1, 0},
        {9007199254740992, -2, 9007199254740992, 0},
        {9007199254740994, -2, 9007199254740996, 0},
        {1e17, -2, 1e17, 0},
        {4503599627370497, -2, -4503599627370498, 0},
        {9007199254740992, -3, 4.056481920730336e+31, 0},
        {18446744073709551616.0, -2, 1.8446744073709552e+19, 0},
        {18446744073709551616.0, -5, 4.8246703848881745e+75, 0},
        {1e300, -1, 1, 0},
        {1e300, -3, INF, 0},
        {3, -1152921504606846976.0, -2.5541592347764813e+53, 0},
        {4611686018427387904.0, -4611686018427387904.0, INF, 0},
        {1101, -1102, -INF, 0},
        {-18014398509481984.0, -3, -1.6225927682921335e+32, 0},
        {-18014398509481984.0, -4, 9.743344248872682e+47, 0},
        {-9007199254740994.0, -9007199254740992.0, 4.056481920730334e+31, 0},
        // an upper index past 2^53, the last partial binomial past 2^64
        // rounded once
        {9007199254740994.0, 9007199254740996.0, 4.056481920730338e+31, 0},
        {3, 4611686018427392000.0, 1.6346619102569524e+55, 0},
    };
    for (const Case& c : cases) {
        aplerr = 99;
        double result = binom(c.k, c.n);
        EXPECT_EQ(aplerr, c.error) << c.k << " " << c.n;
        bool integral = c.k == std::floor(c.k) && c.n == std::floor(c.n);
        if (integral || c.expected == 0 || std::isinf(c.expected)) {
            EXPECT_EQ(result, c.expected) << c.k << " " << c.n;
        } else {
            EXPECT_NEAR(result, c.expected, 1e-12 * std::fabs(c.expected)) << c.k << " " << c.n;
        }
    }
    EXPECT_TRUE(std::isnan(binom(QNAN, 2)));
    EXPECT_TRUE(std::isnan(binom(2, QNAN)));
    EXPECT_EQ(flopsof([] { binom(-3, -1); }), 6);
    EXPECT_EQ(flopsof([] { binom(2, 5); }), 0);
}

// ---------------------------------------------------------- complex gamma
TEST(ComplexGamma, ValuesAndPoles) {
    struct Case {
        double re, im, tolerance;
        double expectedre, expectedim;
        int error;
    } cases[] = {
        {2, 0, 1e-15, 2, 0, 0},
        {1, 1, 1e-15, 0.6529654964201673, 0.34306583981654604, 0},
        {1, -1, 1e-15, 0.6529654964201673, -0.34306583981654604, 0},
        {-0.5, 1, 1e-15, 0.30069461726065627, -0.42496787943312353, 0},
        {-1.5, -2, 1e-15, -0.039038849162115516, 0.03516787606268696, 0},
        {-3.3, 0.2, 1e-15, -0.931396035155874, -0.6257829000366238, 0},
        {0.5, 3, 1e-15, -0.009873259235569993, 0.06776969407592273, 0},
        {-20.7, 0.5, 1e-15, 8.018763416274571e-19, 1.042566930381024e-18, 0},
        {5, 0.001, 1e-15, 119.99981447043074, 0.20473400298151107, 0},
        // below the tolerance the imaginary part is dropped
        {3, 1e-16, 1e-15, 6, 0, 0},
        {-1, 0, 1e-15, -0.0, 0, 36},
        // with no tolerance the complex path meets the poles itself
        {-1, 0, 0, 0, 0, 130},
        {-3, 0, 0, 0, 0, 130},
    };
    for (const Case& c : cases) {
        double z[2] = {c.re, c.im}, result[2] = {9, 9};
        aplerr = 99;
        gammax(z, result, 0, c.tolerance);
        EXPECT_EQ(aplerr, c.error) << c.re << " " << c.im;
        double scale = std::fabs(c.expectedre) + std::fabs(c.expectedim);
        EXPECT_NEAR(result[0], c.expectedre, 1e-13 * scale) << c.re << " " << c.im;
        EXPECT_NEAR(result[1], c.expectedim, 1e-13 * scale) << c.re << " " << c.im;
    }
    double z[2] = {1, 1}, result[2];
    EXPECT_EQ(flopsof([&] { gammax(z, result, 0, 1e-15); }), 2);
}

TEST(ComplexGamma, NoHangOnAbsurdArguments) {
    const double cases[][2] = {{1e300, 1}, {-1e300, 1}, {1, 1e300}, {INF, 1}, {-INF, 1}, {1, INF}, {QNAN, 1}, {1, QNAN}};
    for (const auto& z : cases) {
        double result[2];
        gammax(z, result, 0, 1e-15);
        EXPECT_TRUE(aplerr == 0 || aplerr == 130);
    }
}

TEST(ComplexBinomial, Values) {
    struct Case {
        double k[2], n[2], expected[2];
    } cases[] = {
        {{1, 0}, {3, 0}, {3, 0}},
        {{1, 0}, {2, 1}, {2, 1}},
        {{2, 0}, {4, 0}, {6, 0}},
        {{-1, 0}, {2, 0}, {0, 0}},  // the denominator's k! is at a pole
    };
    for (const Case& c : cases) {
        double result[2] = {9, 9};
        aplerr = 99;
        binomC(c.k, c.n, result, 1e-15);
        EXPECT_NEAR(result[0], c.expected[0], 1e-12);
        EXPECT_NEAR(result[1], c.expected[1], 1e-12);
        EXPECT_EQ(aplerr, 0);
    }
}
}  // namespace
