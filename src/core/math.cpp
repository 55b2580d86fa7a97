// Numeric kernels: the random generator, e^t and norms past their plain
// forms, polar and cartesian forms, signed magnitude and contradiction
// measures, gamma and binomial.
#include "tavrin/math.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <ctime>
#include <limits>

#include "tavrin/coprocessorhook.h"
#include "tavrin/wideinteger.h"

// ------------------------------------------------------------ random numbers
namespace {
constexpr int64_t MODULUS = 2147483647;  // 2^31 - 1
constexpr int64_t MULTIPLIER = 48271;
constexpr int64_t SCHRAGEQ = 44488;  // MODULUS / MULTIPLIER
constexpr int64_t SCHRAGER = 3399;   // MODULUS % MULTIPLIER
constexpr int64_t DEFAULTSEED = 123456789;
constexpr uint32_t SLOTOFFSET = 22925;
}  // namespace

int64_t PRNGS(int64_t* state) {
    int64_t hi = *state / SCHRAGEQ;
    int64_t lo = *state - hi * SCHRAGEQ;
    int64_t t = MULTIPLIER * lo - SCHRAGER * hi;
    *state = t > 0 ? t : t + MODULUS;
    return *state;
}

// Neighbouring seconds would give nearly equal first draws (the generator
// only multiplies), so the clock reading is scattered over the whole range
// first; the same second still gives the same state.
int64_t clockseed(int64_t seconds) {
    uint64_t z = static_cast<uint64_t>(seconds) + 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    return 1 + static_cast<int64_t>(z % (MODULUS - 1));
}

void SEED_PRNGS(uint32_t slot, int64_t* state, int64_t seed) {
    int64_t base = DEFAULTSEED;
    if (seed > 0) base = seed % MODULUS;
    if (seed < 0) base = clockseed(static_cast<int64_t>(time(nullptr)));
    uint32_t offset = slot * SLOTOFFSET;
    int64_t s = base + offset;
    // A state that is a multiple of the modulus is a fixed point of the step.
    if (s % MODULUS == 0) s = DEFAULTSEED + offset;
    *state = s;
}

void GetSeed(int64_t* destination, const int64_t* source) { *destination = *source; }

// ------------------------------------------- beyond the range of e^t, near 1
// long double reaches far past the doubles' range (e^t for |t| to 11356),
// so that a product that fits a double is rounded to it once.
static_assert(std::numeric_limits<long double>::max_exponent > 4 * std::numeric_limits<double>::max_exponent);

double timesexp(double unit, double t, int twos) {
    if (unit == 0) return unit;
    return static_cast<double>(std::ldexp(unit * std::exp(static_cast<long double>(t)), twos));
}

long double widesquares(const double* parts, int n) {
    long double sum = 0;
    for (int k = 0; k < n; k++) sum += static_cast<long double>(parts[k]) * parts[k];
    return sum;
}

double widenorm(std::array<double, 8> parts, int n) {
    return static_cast<double>(std::sqrt(widesquares(parts.data(), n)));
}

// hi plus the sum of the squares of n parts, carried as hi + lo: every
// square split exactly by a fused multiply-add, every addition's rounding
// kept in lo.
namespace {
template <class F> void addsquares(double& hi, F& lo, const double* parts, int n) {
    for (int k = 0; k < n; k++) {
        double square = parts[k] * parts[k];
        lo += std::fma(parts[k], parts[k], -square);
        double sum = hi + square;
        double back = sum - hi;
        lo += (hi - (sum - back)) + (square - back);
        hi = sum;
    }
}
}  // namespace

double lognorm(double squares, const double* parts, int n) {
    if (!nextto1(squares)) {
        if (plainsquares(squares)) return std::log(std::sqrt(squares));
        return static_cast<double>(0.5L * std::log(widesquares(parts, n)));
    }
    return 0.5 * std::log1p(static_cast<double>(squaresless1(parts, n)));
}

// Below 2^-20 the series u/2 - u^2/4 + u^3/6 in long double, whose first
// term left out, u^4/8, is below 2^-62 of it; past that log1p of u rounded
// to a double, and the share of the rest of u.
splitnumber halflog1p(long double u) {
    long double half;
    if (std::fabs(u) < 0x1p-20) {
        half = u * (0.5L - u * (0.25L - u / 6));
    } else {
        double x = static_cast<double>(u);
        half = 0.5L * std::log1p(x) + 0.5L * (u - x) / (1 + x);
    }
    return splitof(half);
}

// ------------------------------------------------------ exact sums of squares
namespace {
wideinteger integer(int64_t k) { return scaledinteger(static_cast<double>(k), 0); }

// w 2^exponent as hi + lo, each rounded once.
twofold twofoldof(const wideinteger& w, int exponent) {
    double hi = scaleddouble(w, exponent);
    if (!std::isfinite(hi)) return {hi, 0};
    return {hi, scaleddouble(w - scaledinteger(hi, exponent), exponent)};
}

// w 2^exponent in long double from twice the digits of a double, at any
// size that long double holds.
long double widevalue(const wideinteger& w, int exponent) {
    if (w.length == 0) return 0;
    int size = bitlength(w) + exponent;  // |w| 2^exponent below 2^size
    twofold u = twofoldof(w, exponent - size);
    return std::ldexp(static_cast<long double>(u.hi) + u.lo, size);
}
}  // namespace

wideinteger squaresof(const double* parts, int n, int unit) {
    wideinteger sum;
    for (int k = 0; k < n; k++) {
        wideinteger p = scaledinteger(parts[k], unit);
        sum = sum + p * p;
    }
    return sum;
}

int squaresdifference(const double* x, int nx, const double* y, int ny, long double& difference) {
    int unit = INT32_MAX;
    for (int k = 0; k < nx; k++) unit = std::min(unit, lowestbit(x[k]));
    for (int k = 0; k < ny; k++) unit = std::min(unit, lowestbit(y[k]));
    if (unit == INT32_MAX) {  // all parts 0
        difference = 0;
        return 0;
    }
    wideinteger d = squaresof(x, nx, unit) - squaresof(y, ny, unit);
    int scale = std::max(bitlength(d) - 64, 0);
    difference = std::ldexp(static_cast<long double>(scaleddouble(d, -scale)), scale + 2 * unit);
    return d.length == 0 ? 0 : d.negative ? -1 : 1;
}

namespace {
// The sum of the squares of n finite parts less 1, exactly, in units of
// 2^(2 unit).
wideinteger exactless1(const double* parts, int n, int& unit) {
    unit = 0;
    for (int k = 0; k < n; k++) unit = std::min(unit, lowestbit(parts[k]));
    return squaresof(parts, n, unit) - shifted(integer(1), -2 * unit);
}

// A sum of doubles, the roundings of its additions summed beside it: sum +
// rest is within some 2^-150 of the sum where its terms are below 2^-50.
struct compensatedsum {
    double sum = 0, rest = 0;
    void operator+=(double x) {
        double total = sum + x, back = total - sum;
        rest += (sum - (total - back)) + (x - back);
        sum = total;
    }
};

// The sum of the squares of n finite parts less 1 where it lies below
// 2^-40. The roundings of the squares are exact where every part is 0 or
// past 2^-480, and their sum and those of the additions, compensated, are
// then off by some 2^-64 of the sum less 1 past 2^-90; below that, or with
// a smaller part, it is formed exactly and rounded once, from 106 bits.
[[gnu::cold, gnu::noinline]] long double closeless1(const double* parts, int n) {
    bool split = true;
    for (int k = 0; k < n; k++) split &= parts[k] == 0 || std::fabs(parts[k]) >= 0x1p-480;
    if (split) {
        double hi = -1;
        compensatedsum lo;
        addsquares(hi, lo, parts, n);
        long double less1 = (hi + static_cast<long double>(lo.sum)) + lo.rest;
        if (std::fabs(less1) >= 0x1p-90) return less1;
    }
    int unit;
    wideinteger less1 = exactless1(parts, n, unit);
    return widevalue(less1, 2 * unit);
}
}  // namespace

// The sum less 1 is carried as hi + lo. A part next to 1 whose square
// comes after others leaves in lo the roundings of sums next to 1, up to
// 2^-48, which long double sums to some 2^-108: far below the last bit of
// a sum less 1 past 2^-40, and formed more closely below it.
long double squaresless1(const double* parts, int n) {
    double hi = -1;
    long double lo = 0;
    addsquares(hi, lo, parts, n);
    long double less1 = hi + lo;
    if (std::fabs(less1) < 0x1p-40) return closeless1(parts, n);
    return less1;
}

// ------------------------------------ logarithms and angles to twice the digits
// Pairs hi + lo of doubles, the series in them taking the terms that reach
// 2^-107 of the sum; a term below 2^-54 of it needs a double alone.
namespace {
inline twofold operator+(twofold x, twofold y) {
    twofold s = exactsum(x.hi, y.hi), t = exactsum(x.lo, y.lo);
    s = fastsum(s.hi, s.lo + t.hi);
    return fastsum(s.hi, s.lo + t.lo);
}

inline twofold operator-(twofold x) { return {-x.hi, -x.lo}; }

inline twofold operator*(twofold x, twofold y) {
    twofold p = exactproduct(x.hi, y.hi);
    return fastsum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

inline twofold operator*(twofold x, double y) {
    twofold p = exactproduct(x.hi, y);
    return fastsum(p.hi, p.lo + x.lo * y);
}

twofold operator/(twofold x, twofold y) {
    double q1 = x.hi / y.hi;
    twofold r = x + -(y * q1);
    double q2 = r.hi / y.hi;
    r = r + -(y * q2);
    return fastsum(q1, q2) + twofold{r.hi / y.hi, 0};
}

// 1/d to twice the digits
inline twofold reciprocal(double d) {
    double r = 1 / d;
    return {r, -std::fma(r, d, -1) / d};
}

constexpr twofold LN2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr twofold PI2 = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr twofold HALFPI2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr twofold EIGHTHS[8] = {  // atan(j/8), j = 1 .. 8
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59}, {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56}, {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58}, {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56}, {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55}};

// ln(1 + u) = 2 atanh s, s = u / (u + 2), for u from sqrt(1/2) - 1 to
// sqrt(2) - 1: s is at most 0.172.
twofold log1pof(twofold u) {
    twofold s = u / (u + twofold{2, 0});
    twofold square = s * s;
    double tail = 0;  // the terms s^(2j+1) / (2j+1), j from 11 to 20
    for (int j = 20; j > 10; j--) tail = tail * square.hi + 1.0 / (2 * j + 1);
    twofold series = {tail, 0};
    for (int j = 10; j >= 0; j--) series = series * square + reciprocal(2 * j + 1);
    return s * series * 2;
}

// ln x for x > 0: x = 2^k m with m from sqrt(1/2) to sqrt(2) and m - 1
// exact, so that next to 1 the logarithm keeps its digits.
twofold logof(twofold x) {
    int k;
    double m = std::frexp(x.hi, &k);
    if (m < std::numbers::sqrt2 / 2) {
        m += m;
        k--;
    }
    return LN2 * k + log1pof(exactsum(m - 1, std::ldexp(x.lo, -k)));
}

// atan y for |y| at most 1/16: y (1 - y^2/3 + y^4/5 - ...), 14 terms.
twofold smallatan(twofold y) {
    twofold u = y * y;
    double tail = 0;
    for (int j = 13; j > 6; j--) tail = tail * u.hi + (j & 1 ? -1.0 : 1.0) / (2 * j + 1);
    twofold series = {tail, 0};
    for (int j = 6; j >= 0; j--) series = series * u + (j & 1 ? -reciprocal(2 * j + 1) : reciprocal(2 * j + 1));
    return y * series;
}

inline splitnumber splitof(twofold x) { return {x.hi, x.lo}; }
}  // namespace

// The squares in the plain range are split exactly; elsewhere the parts
// are scaled by a power of 2, which leaves |a + bi| far from 1. Next to 1
// the logarithm is half ln(1 + u) for u = a^2 + b^2 - 1 formed exactly; a
// u below 2^-969, which a pair of doubles would not hold whole, is half u
// in long double, as ln(1 + u) is to far below its last digit.
splitnumber preciselognorm(double a, double b) {
    int k = 0;
    if (!plainsquares(a * a + b * b)) {
        k = std::ilogb(std::fmax(std::fabs(a), std::fabs(b)));
        a = std::ldexp(a, -k);
        b = std::ldexp(b, -k);
    }
    twofold squares = exactproduct(a, a) + exactproduct(b, b);
    if (k == 0 && squares.hi > 0.75 && squares.hi < 1.375) {
        const double parts[2] = {a, b};
        int unit;
        wideinteger less1 = exactless1(parts, 2, unit);
        if (less1.length != 0 && bitlength(less1) + 2 * unit < -969) return {0, 0.5L * widevalue(less1, 2 * unit)};
        return splitof(log1pof(twofoldof(less1, 2 * unit)) * 0.5);
    }
    return splitof(logof(squares) * 0.5 + LN2 * k);
}

// The smaller over the larger part, x, is atan(j/8) + atan((x - j/8) / (1 +
// x j/8)) for the nearest eighth. An x below 2^-900 is its own arctangent:
// right of the origin, in long double, which holds it with all its digits;
// beside pi/2 or pi it is below their last digit.
splitnumber preciseangle(double b, double a) {
    if (b == 0) return a < 0 ? splitof(PI2) : splitnumber{0, 0};
    double small = std::fabs(a), large = std::fabs(b);
    bool steep = large > small;
    if (!steep) std::swap(small, large);
    twofold angle = {0, 0};
    if (small < 0x1p-900 * large) {
        if (!steep && a > 0) return {0, std::copysign(static_cast<long double>(small) / large, b)};
    } else {
        int k = std::ilogb(large);
        small = std::ldexp(small, -k);
        large = std::ldexp(large, -k);
        double q = small / large;
        twofold x = {q, std::fma(-q, large, small) / large};
        int j = static_cast<int>(std::nearbyint(q * 8));
        if (j == 0) {
            angle = smallatan(x);
        } else {
            double c = j * 0.125;
            angle = EIGHTHS[j - 1] + smallatan((x + twofold{-c, 0}) / (x * c + twofold{1, 0}));
        }
    }
    if (steep) angle = HALFPI2 + -angle;
    if (a < 0) angle = PI2 + -angle;
    return splitof(b < 0 ? -angle : angle);
}

void splitsincos(splitnumber angle, long double& sine, long double& cosine) {
    if (std::fabs(angle.hi) <= 4) {
        // hi + lo in long double would keep 2^-62 of the angle, and next to
        // pi/2 little of a cosine that small; lo^2 / 2 is below the last bit
        long double s, c;
        sincosl(angle.hi, &s, &c);
        sine = s + c * angle.lo;
        cosine = c - s * angle.lo;
        return;
    }
    double s, c;
    sincos(angle.hi, &s, &c);
    long double ls = angle.lo, lc = 1 - 0.5L * angle.lo * angle.lo;  // lo^3 / 6 far below the last bit
    if (std::fabs(angle.lo) > 0x1p-20) {  // the rest of an angle past 2^32
        double rs, rc;
        sincos(static_cast<double>(angle.lo), &rs, &rc);
        ls = rs;
        lc = rc;
    }
    sine = s * lc + c * ls;
    cosine = c * lc - s * ls;
}

splitnumber precisenorm(const double* parts, int n) {
    double hi = 0, lo = 0;
    addsquares(hi, lo, parts, n);
    double root = std::sqrt(hi);
    return {root, (std::fma(-root, root, hi) + lo) / (root + root)};
}

// ------------------------------------------------ angles past 2^40 radians
// A power's angle y c, c the logarithm or angle of its base and y a double
// up to 2^1024, needs c to some 1100 bits and more before it is reduced
// modulo 2 pi: fixed-point numbers w 2^-FIXED in wide integers, c and pi
// to 1408 bits, keep every reduced angle to some 2^-370, far below the
// last bit of its sine even next to a multiple of pi.
namespace {
constexpr int FIXED = 1408;
constexpr int STORED = 1472;  // the bits below the point of the stored constants
constexpr uint32_t LN2BITS[] = {0x9393514c, 0xcccc4e65, 0xb479cd33, 0xc943e732, 0xdb8990e5, 0x17460775, 0x1400b396, 0x7d2e23de, 0xfc1efa15, 0xee569d6d, 0x8fe551a2, 0x610d30f8, 0xfb5bfb90, 0x07f4ca11, 0x0f3fd5c6, 0xda2d97c5, 0x2f20e3a2, 0x655fa187, 0x38303248, 0xf5dfa6bd, 0x9d6548ca, 0x72ce87b1, 0x7657f74b, 0x256fa0ec, 0xb136603b, 0xb9ea9bc3, 0x317c387e, 0x1acbda11, 0x224ae8c5, 0x3e96ca16, 0x1169b825, 0x27573b29, 0xc1382144, 0xed2eae35, 0x4afa1b10, 0x559552fb, 0x6debac98, 0xe7b87620, 0x8baafa2b, 0x8a0d175b, 0x7298b62d, 0x40f34326, 0x03f2f6af, 0xc9e3b398, 0xd1cf79ab, 0xb17217f7};
constexpr uint32_t PIBITS[] = {0xb8db38ef, 0xca417918, 0x286085f0, 0xc5d1b023, 0x2af26013, 0x9c30d539, 0xc25a59b5, 0x7b54a41d, 0x82154aee, 0x718bcd58, 0x728eb658, 0x0d95748f, 0xf4933d7e, 0xa458fea3, 0x71574e69, 0x636920d8, 0x858efc16, 0x0801f2e2, 0xb3916cf7, 0x24a19947, 0xf12c7f99, 0xba7c9045, 0x6a267e96, 0xb8e1afed, 0xd01adfb7, 0x2ffd72db, 0x98dfb5ac, 0xd1310ba6, 0x8979fb1b, 0x9216d5d9, 0xb5470917, 0x3f84d5b5, 0xc97c50dd, 0xc0ac29b7, 0x34e90c6c, 0xbe5466cf, 0x38d01377, 0x452821e6, 0xec4e6c89, 0x082efa98, 0x299f31d0, 0xa4093822, 0x03707344, 0x13198a2e, 0x85a308d3, 0x243f6a88, 0x00000003};

template <size_t N> wideinteger constant(const uint32_t (&limbs)[N]) {
    wideinteger w;
    std::copy(limbs, limbs + N, w.limb);
    w.length = N;
    return shifted(w, FIXED - STORED);
}

// pi a whole number of its quarters, so that the angles of the axes and the
// diagonals, and every whole turn, are exact multiples of pi/4.
struct fixedconstants {
    wideinteger one = shifted(integer(1), FIXED), ln2 = constant(LN2BITS), quarterpi = shifted(constant(PIBITS), -2);
    wideinteger pi = shifted(quarterpi, 2), halfpi = shifted(quarterpi, 1), twopi = shifted(quarterpi, 3);
};

const fixedconstants& fixed() {
    static const fixedconstants c;
    return c;
}

wideinteger fixedtimes(const wideinteger& x, const wideinteger& y) { return shifted(x * y, -FIXED); }

wideinteger quotient(const wideinteger& x, const wideinteger& d) {  // d > 0
    wideinteger q, r;
    floordivide(x, d, q, r);
    return q;
}

wideinteger fixedover(const wideinteger& x, const wideinteger& y) { return quotient(shifted(x, FIXED), y); }

// The floor of the root of n >= 0: Newton's steps down from a power of 2
// above it.
wideinteger root(const wideinteger& n) {
    if (n.length == 0) return n;
    wideinteger x = shifted(integer(1), (bitlength(n) + 1) / 2);
    for (;;) {
        wideinteger y = shifted(x + quotient(n, x), -1);
        if (compare(y, x) >= 0) return x;
        x = y;
    }
}

// s + s^3/3 + s^5/5 + ..., or with alternating signs, for |s| below 1/2,
// until the powers fall below the last bit.
wideinteger oddseries(const wideinteger& s, bool alternating) {
    wideinteger square = fixedtimes(s, s), power = s, sum = s;
    for (int j = 1;; j++) {
        power = fixedtimes(power, square);
        if (power.length == 0) return sum;
        wideinteger term = quotient(power, integer(2 * j + 1));
        sum = alternating && (j & 1) ? sum - term : sum + term;
    }
}

// ln(n 2^exponent) for n > 0: n 2^exponent = 2^k m with m from 1 to
// sqrt 2 times 2, and ln m = 2 atanh((m - 1) / (m + 1)).
wideinteger logarithm(const wideinteger& n, int exponent) {
    const fixedconstants& c = fixed();
    int bits = bitlength(n), k = bits - 1 + exponent;
    wideinteger m = shifted(n, FIXED - (bits - 1));
    if (compare(m * m, shifted(c.one, FIXED + 1)) > 0) {
        m = shifted(n, FIXED - bits);
        k++;
    }
    return shifted(oddseries(fixedover(m - c.one, m + c.one), false), 1) + c.ln2 * integer(k);
}

// atan x for x from 0 to 1: three halvings, x / (1 + sqrt(1 + x^2)),
// bring x below tan(pi/32), where the series gains 6.6 bits a term.
wideinteger arctangent(wideinteger x) {
    const fixedconstants& c = fixed();
    for (int h = 0; h < 3; h++) x = fixedover(x, c.one + root(shifted(c.one + fixedtimes(x, x), FIXED)));
    return shifted(oddseries(x, true), 3);
}

// atan2(b, a) from |a| and |b| in one unit; a diagonal's is pi/4 exactly.
wideinteger angle(double a, double b, const wideinteger& x, const wideinteger& y) {
    const fixedconstants& c = fixed();
    if (b == 0) return a < 0 ? c.pi : wideinteger{};
    int order = compare(y, x);
    wideinteger theta = order == 0 ? c.quarterpi : arctangent(order > 0 ? fixedover(x, y) : fixedover(y, x));
    if (order > 0) theta = c.halfpi - theta;
    if (a < 0) theta = c.pi - theta;
    if (b < 0) theta = wideinteger{} - theta;
    return theta;
}

// The logarithm and angle of the base last asked for, in each thread: a
// word with a constant base, or a scalar one, forms them once. A part below
// 2^-1100 of the other is left out of them: its share of the logarithm,
// below 2^-2200, is lost in any product with a double, and its share of the
// angle, the quotient of the parts beside a multiple of pi/2, is kept in
// rest, in long double, which holds it whole; times a double it stays below
// 2^-76, and is added unreduced.
struct logangle {
    double a = NAN, b = NAN;
    wideinteger logarithm, angle;
    long double rest = 0;
};

const logangle& baselogangle(double a, double b) {
    static thread_local logangle last;
    if (last.a == a && last.b == b) return last;
    bool steep = std::fabs(b) > std::fabs(a);
    double large = steep ? std::fabs(b) : std::fabs(a), small = steep ? std::fabs(a) : std::fabs(b);
    // the smaller part is cut 2^-1472 below the larger
    int unit = std::ilogb(large) - FIXED - 64;
    wideinteger x = scaledinteger(std::fabs(a), unit), y = scaledinteger(std::fabs(b), unit);
    bool apart = small < std::ldexp(large, -1100);
    if (apart) (steep ? x : y) = wideinteger{};
    last.rest = !apart ? 0 : steep ? -static_cast<long double>(a) / b : static_cast<long double>(b) / a;
    last.logarithm = shifted(logarithm(x * x + y * y, 2 * unit), -1);
    last.angle = angle(a, b, x, y);
    last.a = a;
    last.b = b;
    return last;
}

wideinteger times(const wideinteger& x, double u) {
    if (u == 0) return {};
    int e;
    double m = std::frexp(u, &e);
    return shifted(x * scaledinteger(std::ldexp(m, 53), 0), e - 53);
}

// x modulo 2 pi, from -pi to pi.
wideinteger turned(const wideinteger& x) {
    const fixedconstants& c = fixed();
    wideinteger q, r;
    floordivide(x, c.twopi, q, r);
    return compare(r, c.pi) > 0 ? r - c.twopi : r;
}

splitnumber splitof(const wideinteger& x) {
    twofold t = twofoldof(x, -FIXED);
    return {t.hi, t.lo};
}
}  // namespace

void hugepower(double a, double b, double u, double v, splitnumber& t, splitnumber& phi) {
    const logangle& z = baselogangle(a, b);
    t = splitof(times(z.logarithm, u) - times(z.angle, v));
    phi = splitof(turned(times(z.logarithm, v) + times(z.angle, u)));
    t.lo -= v * z.rest;
    phi.lo += u * z.rest;
}

// The parts cut at 2^-256: the root's error stays below 2^-250.
splitnumber turnednorm(const double* parts, int n) {
    return splitof(turned(shifted(root(squaresof(parts, n, -256)), FIXED - 256)));
}

// ------------------------------------------------------- polar and cartesian
void polarcomplex(double* destination, const double* source) {
    double re = source[0], im = source[1];
    destination[0] = norm(re * re + im * im, source, 2);
    destination[1] = zeroangle(im, re);
    addflops0(6);
}

void cartesiancomplex(double* destination, const double* source) {
    double m = source[0], a = source[1];
    destination[0] = m * flushed(std::cos(a));
    destination[1] = m * flushedsine(std::sin(a), a);
    addflops0(4);
}

// The exact inverse of cartesianquat: the angles are taken relative to the
// magnitude, so that every magnitude gives finite angles.
void polarquat(double* destination, const double* source) {
    const double q[4] = {source[0], source[1], source[2], source[3]};
    double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    double plane = q0 * q0 + q1 * q1;
    double m, a3;
    if (q3 != 0) {
        m = norm(plane + q2 * q2 + q3 * q3, q, 4);
        a3 = std::asin(q3 / m);
        addflops0(q1 == 0 && q2 == 0 ? 18 : 22);
    } else {
        m = norm(plane + q2 * q2, q, 3);
        a3 = 0;
        addflops0(9);
    }
    destination[0] = m;
    destination[1] = zeroangle(q1, q0);
    destination[2] = zeroangle(q2, norm(plane, q, 2));
    destination[3] = a3;
}

void cartesianquat(double* destination, const double* source) {
    double m = source[0], a1 = source[1], a2 = source[2], a3 = source[3];
    double c1 = flushed(std::cos(a1)), s1 = flushedsine(std::sin(a1), a1);
    double c2 = flushed(std::cos(a2)), s2 = flushedsine(std::sin(a2), a2);
    double c3 = 1, s3 = 0;
    if (a3 != 0) {
        c3 = flushed(std::cos(a3));
        s3 = flushedsine(std::sin(a3), a3);
        addflops0(16);
    } else {
        addflops0(10);
    }
    destination[0] = m * c1 * c2 * c3;
    destination[1] = m * s1 * c2 * c3;
    destination[2] = m * s2 * c3;
    destination[3] = m * s3;
}

namespace {
// Parts in use: the last non-zero of the three highest decides.
int octoparts(const double* p) {
    if (p[7] != 0) return 8;
    if (p[6] != 0) return 7;
    if (p[5] != 0) return 6;
    return 5;
}

// Operation weights of polarocto, indexed by the number of parts (base and
// closing) or by an angle's place counted from the last one.
constexpr double OCTOBASE[9] = {0, 0, 0, 0, 0, 9, 11, 13, 16};
constexpr double OCTOCLOSING[9] = {0, 0, 0, 0, 0, 3, 3, 2, 1};
constexpr double OCTOANGLEROOTZERO[8] = {0, 2, 6, 7, 10, 11, 13, 15};
constexpr double OCTOANGLE[8] = {0, 2, 10, 12, 18, 20, 24, 28};
constexpr double OCTOCARTESIAN[9] = {0, 0, 0, 0, 0, 25, 34, 41, 50};
}  // namespace

void polarocto(double* destination, const double* source) {
    double c[8];
    std::copy(source, source + 8, c);
    int n = octoparts(c);
    double tail[8];  // tail[k]: sum of the squares of c[k] .. c[n-1]
    tail[n - 1] = c[n - 1] * c[n - 1];
    for (int k = n - 2; k >= 0; k--) tail[k] = c[k] * c[k] + tail[k + 1];
    double flops = OCTOBASE[n] + OCTOCLOSING[n] + OCTOANGLE[1];
    destination[0] = norm(tail[0], c, n);
    for (int k = 1; k <= n - 2; k++) {
        double root = norm(tail[k], c + k, n - k);
        destination[k] = zeroangle(root, c[k - 1]);
        flops += root == 0 ? OCTOANGLEROOTZERO[n - k] : OCTOANGLE[n - k];
    }
    destination[n - 1] = zeroangle(c[n - 1], c[n - 2]);
    for (int k = n; k < 8; k++) destination[k] = 0;
    addflops0(flops);
}

void cartesianocto(double* destination, const double* source) {
    double m = source[0];
    int n = octoparts(source);
    double sines[8], cosines[8];
    for (int k = 1; k < n; k++) {
        sines[k] = flushedsine(std::sin(source[k]), source[k]);
        cosines[k] = flushed(std::cos(source[k]));
    }
    double product = m;  // m times the sines of a1 .. ak
    destination[0] = m * cosines[1];
    for (int k = 1; k <= n - 2; k++) {
        product *= sines[k];
        destination[k] = product * cosines[k + 1];
    }
    destination[n - 1] = product * sines[n - 1];
    for (int k = n; k < 8; k++) destination[k] = 0;
    addflops0(OCTOCARTESIAN[n]);
}

// The components of a polar literal's parts: the magnitude, then `parts - 1`
// angles in radians, or in degrees.
void cartesianpolar(double* components, const double* written, int parts, bool degrees) {
    constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;
    double polar[8] = {};
    polar[0] = written[0];
    for (int k = 1; k < parts; k++) polar[k] = degrees ? written[k] * RADIANS_PER_DEGREE : written[k];
    if (parts == 2)
        cartesiancomplex(components, polar);
    else if (parts == 4)
        cartesianquat(components, polar);
    else
        cartesianocto(components, polar);
}

// ----------------------------------------------------- signed magnitude sign
double orderingsign(const double* parts, int count, double& flops) {
    for (int k = 1; k <= count; k++) {
        double p = parts[k - 1];
        if (p < 0) {
            flops += 2 * k - 1;
            return -1;
        }
        if (p != 0) {
            flops += 2 * k;
            return 1;
        }
    }
    flops += 2 * count;
    return 0;
}

namespace {
double countedsign(const double* parts, int count) {
    double flops = 0;
    double sign = orderingsign(parts, count, flops);
    addflops0(flops);
    return sign;
}
}  // namespace

double csgnquat(double p0, double p1, double p2, double p3) {
    const double parts[4] = {p0, p1, p2, p3};
    return countedsign(parts, 4);
}

double csgnocto(double p0, double p1, double p2, double p3, double p4, double p5, double p6,
                double p7) {
    const double parts[8] = {p0, p1, p2, p3, p4, p5, p6, p7};
    return countedsign(parts, 8);
}

// ----------------------------------------------------- contradiction measure
namespace {
double truthdegree(double p) {
    if (p > 1) return 1;
    return p > 0 ? p : 0;  // 0 and below, and NaN
}

// |sum of the truth degrees of the first n parts - n/2| * 2/n.
double contradiction(const double* parts, int n, double factor, double flops) {
    double sum = 0;
    for (int k = 0; k < n; k++) sum += truthdegree(parts[k]);
    addflops0(flops);
    return std::fabs(sum - n / 2.0) * factor;
}
}  // namespace

double contradict_c(const element* e) {
    return contradiction(e->value.complex_, 2, 1, 5);
}

double contradict_q(const element* e) {
    if (std::isnan(e->quaternion[3])) return contradiction(e->quaternion, 3, 0.6666666666666666, 8);
    return contradiction(e->quaternion, 4, 0.5, 11);
}

double contradict_o(const element* e) {
    const double* p = e->value.octonion;
    if (!std::isnan(p[7])) return contradiction(p, 8, 0.25, 18);
    if (!std::isnan(p[6])) return contradiction(p, 7, 0.2857142857142857, 16);
    if (!std::isnan(p[5])) return contradiction(p, 6, 0.3333333333333333, 14);
    return contradiction(p, 5, 0.4, 12);
}

// ------------------------------------------------------------ gamma, binomial
constinit thread_local int aplerr = 0;

double NaN() { return std::numeric_limits<double>::quiet_NaN(); }

namespace {
constexpr double INF = std::numeric_limits<double>::infinity();

// R(y) approximates y! for y between -1 and 1.
constexpr double gamaaa = -0.7567002385928;
constexpr double gambbb[6] = {11.2029121505218,  5.2381653641874,   -62.7275543027149,
                              1089.094443338165, 3132.869061049572, 232.6453044878145};
constexpr double gamccc = -10.3125739380508;
constexpr double gamddd[6] = {14.3853048828456,    201.4965441739693, -629.3447351061687,
                              -1421.6453534644902, 4597.142440656356, 7194.088849193596};
constexpr double gameee = 0.886226925452758;

double rationalfactorial(double y) {
    double t = y - 0.5;
    double p = gamaaa;
    for (double b : gambbb) p = p * t + b;
    double q = t + gamccc;
    for (double d : gamddd) q = q * t + d;
    return t * p / q + gameee;
}

bool integral(double x) { return x == std::floor(x); }

// The gamma and binomial kernels count on the record of the thread that
// runs them, as the frames do.
void addkernelflops(double weight) {
    coprocessing.threadflops().fetch_add(weight, std::memory_order_relaxed);
}

// (-1) to an integral power; an infinite power has no sign.
double alternating(double power) {
    if (std::isinf(power)) return NaN();
    return std::fmod(power, 2.0) == 0 ? 1.0 : -1.0;
}

// A long product carried as f + e, e gathering what the roundings of f
// lose, so that a hundred and seventy factors stay within an ulp or two.
struct longproduct {
    double f = 1, e = 0;
    void times(double y) {
        double p = f * y;
        e = std::isinf(p) ? 0 : std::fma(f, y, -p) + e * y;
        f = p;
    }
    double value() const { return f + e; }
};
}  // namespace

double factor(double x) {
    aplerr = 0;
    if (std::isnan(x)) return x;
    if (x == 0 || x == 1) return 1;
    longproduct p;
    double y = x;
    if (x < 0) {
        if (integral(x)) {  // the upward product would reach 0
            aplerr = 36;
            return -0.0;
        }
        do {
            y += 1;
            p.times(y);
        } while (y < 0 && !std::isinf(p.f));
        if (y < 0) {
            // An infinite product stays infinite; only the sign of the
            // remaining negative factors matters.
            double remaining = std::floor(-y);
            if (std::fmod(remaining, 2.0) != 0) p.f = -p.f;
            y += remaining + 1;
        }
        return rationalfactorial(y) / p.value();
    }
    if (x > 171) return INF;  // 171! already overflows
    // The approximation is taken between 0 and 1, away from its pole at -1.
    while (y > 1) {
        p.times(y);
        y -= 1;
    }
    if (y == 1) return p.value();
    return p.value() * rationalfactorial(y);
}

namespace {
// C(top, steps) for integral top >= 2 steps >= 0, as the running quotient
// over the steps, so that every partial result is itself a binomial. The
// partial binomials only grow: they are exact integers while they fit 64
// bits (and the last one, within 128), so that every result is rounded
// once where the integers reach it, and exact where a double holds it.
// Past that they go on in long double, whose longer mantissa keeps the
// roundings of the steps below the double's last bit, and whose wider
// range holds the partial products (up to 1101 times the result), which
// near the top of the doubles overflow them.
double binomialquotient(long double top, double steps) {
    if (steps > 1100) return INF;  // at least C(2200, 1100), far beyond a double
    auto count = static_cast<uint64_t>(steps);
    uint64_t i = 0;
    long double r = 1;
    if (top < 0x1p63) {  // top - i stays exact, and its products with the integers fit 128 bits
        auto whole = static_cast<uint64_t>(top);
        unsigned __int128 b = 1;
        for (; i < count && b >> 64 == 0; i++) b = b * (whole - i) / (i + 1);
        if (i == count) return static_cast<double>(b);
        r = static_cast<long double>(b);
    }
    for (; i < count; i++) r = r * (top - i) / (i + 1);
    return static_cast<double>(r);
}

// C(a + b, a) = C(a + b, b) for integral a, b >= 0, each the difference of
// two operands: a sum that rounds cannot count the steps, which are the
// smaller of a and b, each exact wherever it is below 2^53 (a double
// difference that is one is exact). The top is a + b in long double.
double binomialof(double a, double b, long double top) { return binomialquotient(top, std::min(a, b)); }

// The three sides of the integral rule: n >= 0, C(n, k) itself; n < 0 <= k,
// (-1)^k C(k - n - 1, k); k <= n < 0, (-1)^(n - k) C(-k - 1, -n - 1), its
// sign from the parities of n and k, since n - k may round.
double integralbinom(double k, double n) {
    if (k == n || k == 0) return 1;
    if (n >= 0) return k > n || k < 0 ? 0 : binomialof(k, n - k, n);
    if (k >= 0) return alternating(k) * binomialof(k, -n - 1, static_cast<long double>(k) - n - 1);
    if (k > n) return 0;
    addkernelflops(6);
    return alternating(n) * alternating(k) * binomialof(-n - 1, n - k, -static_cast<long double>(k) - 1);
}
}  // namespace

double binom(double k, double n) {
    aplerr = 0;
    if (std::isnan(k) || std::isnan(n)) return NaN();
    if (integral(k) && integral(n)) return integralbinom(k, n);
    if (n < 0 && integral(n)) {
        aplerr = 40;
        return 0;
    }
    // A factorial of the denominator at a pole: the coefficient is 0.
    if (k < 0 && integral(k)) return 0;
    if (n - k < 0 && integral(n - k)) return 0;
    if (std::isinf(n)) return k > 0 ? INF : 0;
    return factor(n) / (factor(k) * factor(n - k));
}

// ------------------------------------------------------------ complex gamma
namespace {
using complex = std::complex<double>;

constexpr double al2p = 1.8378770664093456;  // log 2 pi
constexpr double hl2p = 0.9189385332046728;  // half of log 2 pi
constexpr double dpi = 6.283185307179586;
constexpr double pi = 3.141592653589793;
constexpr double f0 = 840.0738529605262;
constexpr double f1 = 20.0012308218942;
constexpr double g0 = 1680.1477059210524;
constexpr double g1 = 180.01477047052043;
constexpr double coef[7] = {0.00641025641025641,   -0.0019175269175269176, 0.0008417508417508417,
                            -0.0005952380952380953, 0.0007936507936507937,  -0.002777777777777778,
                            0.08333333333333333};

// log Gamma(v) by the Stirling series, for v far enough from the origin.
complex stirling(complex v) {
    double y = v.imag();
    double arg = (y == 0 && v.real() < 0) ? pi : std::atan2(y, v.real());
    complex logv(std::log(std::abs(v)), arg);
    addkernelflops(2);
    complex result = (v - 0.5) * logv - v + hl2p;
    if (std::norm(v) > 1e18) return result;
    complex inverse = 1.0 / v;
    complex inversesquare = inverse * inverse;
    complex series = coef[0];
    for (int j = 1; j < 7; j++) series = series * inversesquare + coef[j];
    return result + series * inverse;
}

// Gamma(w) for Re w >= 0, Im w = y >= 0: log Gamma at the shifted point and
// the product of the shift. False at a pole.
bool shiftedgamma(complex w, double tolerance, complex* loggamma, complex* product) {
    double y = w.imag();
    double target = std::clamp(14.142 - y, 0.1, 10.0);
    *product = 1;
    if (target - w.real() > 0) {
        if (w.real() + y - tolerance <= 0) return false;
        int steps = static_cast<int>(std::floor(target - w.real())) + 1;
        for (int j = 0; j < steps; j++) *product *= w + static_cast<double>(j);
        if (std::norm(*product) == 0) return false;
        w += steps;
    }
    *loggamma = stirling(w);
    return true;
}

// e = exp(-u) and 1 - e, the latter accurate also for small u.
void smallexponential(double u, double* e, double* oneminuse) {
    if (-u < -0.1054) {
        *e = -u <= -39.15 ? 0 : std::exp(-u);
        *oneminuse = 1 - *e;
        return;
    }
    double numerator = u * 2 * (f1 * u * u + f0);
    *oneminuse = numerator / ((g1 + u * u) * u * u + u * (f1 * u * u + f0) + g0);
    *e = 1 - *oneminuse;
}

// Gamma(w0) for Im w0 >= 0, Im w0 at least the tolerance. False at a pole.
bool complexgamma(complex w0, double tolerance, complex* gamma) {
    double x = w0.real(), y = w0.imag();
    complex loggamma, product;
    if (x >= 0) {
        if (!shiftedgamma(w0, tolerance, &loggamma, &product)) return false;
        *gamma = std::exp(loggamma) / product;
        return true;
    }
    // Reflection: Gamma(w0) = pi / (sin(pi w0) Gamma(1 - w0)), with
    // sin(pi w0) = (i/2) exp(pi y) exp(-i pi x) (s - i c) kept in logarithms.
    double e, e1;
    smallexponential(dpi * y, &e, &e1);
    double shift = std::trunc(x - 0.5);
    double f = x - shift;
    double sine = std::sin(pi * f);
    double s = e1 + 2 * e * sine * sine;
    double c = e * std::sin(dpi * f);
    if (s + std::fabs(c) - dpi * e * tolerance <= 0 || (s == 0 && c == 0)) return false;
    if (!shiftedgamma(complex(1 - x, y), tolerance, &loggamma, &product)) return false;
    // Gamma(1 - w0) for Im(1 - w0) = -y is the conjugate of the value at +y.
    loggamma = std::conj(loggamma);
    product = std::conj(product);
    complex logreflection = complex(al2p - pi * y, pi * f - pi / 2) - std::log(complex(s, -c));
    *gamma = alternating(shift) * std::exp(logreflection - loggamma) * product;
    return true;
}
}  // namespace

void gammax(const double* z, double* result, int, double tolerance) {
    double re = z[0], im = z[1];
    result[0] = 0;
    result[1] = 0;
    aplerr = 0;
    if (std::fabs(im) < tolerance) {
        result[0] = factor(re);
        return;
    }
    complex gamma;
    if (!complexgamma(complex(re + 1, std::fabs(im)), tolerance, &gamma)) {
        aplerr = 130;
        return;
    }
    if (im < 0) gamma = std::conj(gamma);
    result[0] = gamma.real();
    result[1] = gamma.imag();
}

void binomC(const double* k, const double* n, double* result, double tolerance) {
    double d[2] = {n[0] - k[0], n[1] - k[1]};
    double gd[2], gk[2], gn[2];
    gammax(d, gd, 0, tolerance);
    gammax(k, gk, 0, tolerance);
    complex denominator = complex(gk[0], gk[1]) * complex(gd[0], gd[1]);
    gammax(n, gn, 0, tolerance);
    if (denominator.real() == 0 && denominator.imag() == 0) {
        result[0] = 0;
        result[1] = 0;
        return;
    }
    complex quotient = complex(gn[0], gn[1]) * std::conj(denominator) / std::norm(denominator);
    result[0] = quotient.real();
    result[1] = quotient.imag();
}
