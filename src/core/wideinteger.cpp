// Wide integers: sign and magnitude, the magnitude in 32-bit limbs, the
// lowest first, so that a product of two limbs and a carry fit 64 bits.
#include "tavrin/wideinteger.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr uint64_t BASE = uint64_t{1} << 32;

void trim(wideinteger& w) {
    while (w.length > 0 && w.limb[w.length - 1] == 0) w.length--;
    if (w.length == 0) w.negative = false;
}

int comparemagnitudes(const wideinteger& x, const wideinteger& y) {
    if (x.length != y.length) return x.length < y.length ? -1 : 1;
    for (int i = x.length - 1; i >= 0; i--)
        if (x.limb[i] != y.limb[i]) return x.limb[i] < y.limb[i] ? -1 : 1;
    return 0;
}

wideinteger addmagnitudes(const wideinteger& x, const wideinteger& y) {
    wideinteger s;
    int n = std::max(x.length, y.length);
    uint64_t carry = 0;
    for (int i = 0; i < n; i++) {
        carry += static_cast<uint64_t>(i < x.length ? x.limb[i] : 0) + (i < y.length ? y.limb[i] : 0);
        s.limb[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    s.limb[n] = static_cast<uint32_t>(carry);
    s.length = n + 1;
    trim(s);
    return s;
}

// |x| - |y| for |x| >= |y|.
wideinteger subtractmagnitudes(const wideinteger& x, const wideinteger& y) {
    wideinteger d;
    int64_t borrow = 0;
    for (int i = 0; i < x.length; i++) {
        int64_t t = static_cast<int64_t>(x.limb[i]) - (i < y.length ? y.limb[i] : 0) - borrow;
        borrow = t < 0;
        d.limb[i] = static_cast<uint32_t>(t + (borrow ? static_cast<int64_t>(BASE) : 0));
    }
    d.length = x.length;
    trim(d);
    return d;
}

// x + y, the sign of y given by ynegative.
wideinteger signedsum(const wideinteger& x, const wideinteger& y, bool ynegative) {
    wideinteger s;
    if (x.negative == ynegative) {
        s = addmagnitudes(x, y);
        s.negative = ynegative;
    } else if (comparemagnitudes(x, y) >= 0) {
        s = subtractmagnitudes(x, y);
        s.negative = x.negative;
    } else {
        s = subtractmagnitudes(y, x);
        s.negative = ynegative;
    }
    trim(s);
    return s;
}

// u (m limbs) by v (n limbs, the top one not 0), m >= n >= 2: quotient
// into q (m - n + 1 limbs) and remainder into r (n limbs), by long
// division with a normalised divisor, each quotient limb estimated from
// the top two limbs and corrected at most twice, then once more after the
// subtraction.
void longdivision(const uint32_t* u, int m, const uint32_t* v, int n, uint32_t* q, uint32_t* r) {
    int s = std::countl_zero(v[n - 1]);
    auto shifted = [s](uint32_t high, uint32_t low) {
        return s == 0 ? high : (high << s) | (low >> (32 - s));
    };
    uint32_t vn[wideinteger::LIMBS], un[wideinteger::LIMBS + 1];
    for (int i = n - 1; i > 0; i--) vn[i] = shifted(v[i], v[i - 1]);
    vn[0] = v[0] << s;
    un[m] = s == 0 ? 0 : u[m - 1] >> (32 - s);
    for (int i = m - 1; i > 0; i--) un[i] = shifted(u[i], u[i - 1]);
    un[0] = u[0] << s;
    for (int j = m - n; j >= 0; j--) {
        uint64_t top = (static_cast<uint64_t>(un[j + n]) << 32) | un[j + n - 1];
        uint64_t qhat = top / vn[n - 1], rhat = top % vn[n - 1];
        while (qhat >= BASE || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
            qhat--;
            rhat += vn[n - 1];
            if (rhat >= BASE) break;
        }
        int64_t borrow = 0, t;
        for (int i = 0; i < n; i++) {
            uint64_t p = qhat * vn[i];
            t = static_cast<int64_t>(un[i + j]) - borrow - static_cast<int64_t>(p & 0xFFFFFFFF);
            un[i + j] = static_cast<uint32_t>(t);
            borrow = static_cast<int64_t>(p >> 32) - (t >> 32);
        }
        t = static_cast<int64_t>(un[j + n]) - borrow;
        un[j + n] = static_cast<uint32_t>(t);
        q[j] = static_cast<uint32_t>(qhat);
        if (t < 0) {  // qhat was one too large: add the divisor back
            q[j]--;
            uint64_t carry = 0;
            for (int i = 0; i < n; i++) {
                carry += static_cast<uint64_t>(un[i + j]) + vn[i];
                un[i + j] = static_cast<uint32_t>(carry);
                carry >>= 32;
            }
            un[j + n] += static_cast<uint32_t>(carry);
        }
    }
    for (int i = 0; i < n - 1; i++) r[i] = s == 0 ? un[i] : (un[i] >> s) | (un[i + 1] << (32 - s));
    r[n - 1] = un[n - 1] >> s;
}

// |x| = q |d| + r, 0 <= r < |d|.
void dividemagnitudes(const wideinteger& x, const wideinteger& d, wideinteger& q, wideinteger& r) {
    q.negative = r.negative = false;
    if (comparemagnitudes(x, d) < 0) {
        r = x;
        r.negative = false;
        q.length = 0;
        return;
    }
    if (d.length == 1) {
        uint64_t rest = 0;
        for (int j = x.length - 1; j >= 0; j--) {
            uint64_t t = (rest << 32) | x.limb[j];
            q.limb[j] = static_cast<uint32_t>(t / d.limb[0]);
            rest = t % d.limb[0];
        }
        r.limb[0] = static_cast<uint32_t>(rest);
        r.length = 1;
    } else {
        longdivision(x.limb, x.length, d.limb, d.length, q.limb, r.limb);
        r.length = d.length;
    }
    q.length = x.length - d.length + 1;
    trim(q);
    trim(r);
}

// The 64 bits of |w| from bit `from` up: three limbs hold them.
uint64_t bitsfrom(const wideinteger& w, int from) {
    int first = from / 32;
    unsigned __int128 gathered = 0;
    for (int k = 0; k < 3 && first + k < w.length; k++)
        gathered |= static_cast<unsigned __int128>(w.limb[first + k]) << (32 * k);
    return static_cast<uint64_t>(gathered >> from % 32);
}

bool anybelow(const wideinteger& w, int bit) {
    int i = bit / 32;
    for (int j = 0; j < i && j < w.length; j++)
        if (w.limb[j] != 0) return true;
    return i < w.length && (w.limb[i] & ((uint32_t{1} << bit % 32) - 1)) != 0;
}

}  // namespace

wideinteger scaledinteger(double x, int exponent) {
    wideinteger w;
    if (x == 0) return w;
    int k;
    double m = std::frexp(std::fabs(x), &k);
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(m, 53));
    int shift = k - 53 - exponent;
    if (shift <= -64) return w;
    if (shift < 0) {  // the bits shifted out are lost: x is truncated
        mantissa >>= -shift;
        shift = 0;
    }
    int first = shift / 32, offset = shift % 32;
    std::fill(w.limb, w.limb + first + 3, 0);
    unsigned __int128 bits = static_cast<unsigned __int128>(mantissa) << offset;
    for (int i = 0; i < 3; i++) w.limb[first + i] = static_cast<uint32_t>(bits >> (32 * i));
    w.length = first + 3;
    w.negative = x < 0;
    trim(w);
    return w;
}

// The result's last bit is the 53rd from the top, or 2^-1074 where it is
// subnormal: the integer is rounded to that bit once, ties to even, every
// bit below the rounding bit deciding a tie; the rounded integer is then
// exact in a double, and scaling it by a power of 2 exact too but where it
// overflows.
double scaleddouble(const wideinteger& w, int exponent) {
    if (w.length == 0) return 0.0;
    int bits = 32 * w.length - std::countl_zero(w.limb[w.length - 1]);
    int last = std::max(bits - 53, -1074 - exponent);
    double magnitude;
    if (last <= 0) {
        magnitude = std::ldexp(static_cast<double>(bitsfrom(w, 0)), exponent);
    } else {
        uint64_t kept = bitsfrom(w, last);
        bool half = bitsfrom(w, last - 1) & 1, rest = anybelow(w, last - 1);
        if (half && (rest || (kept & 1))) kept++;
        magnitude = std::ldexp(static_cast<double>(kept), last + exponent);
    }
    return w.negative ? -magnitude : magnitude;
}

wideinteger shifted(const wideinteger& w, int bits) {
    wideinteger s;
    if (w.length == 0) return s;
    int length = 32 * w.length - std::countl_zero(w.limb[w.length - 1]) + bits;
    if (length <= 0) return s;
    s.length = (length + 31) / 32;
    for (int i = 0; i < s.length; i++) {
        int from = 32 * i - bits;  // the bit of w that becomes bit 32 i
        if (from >= 0) {
            s.limb[i] = static_cast<uint32_t>(bitsfrom(w, from));
        } else {
            uint64_t low = from > -32 ? bitsfrom(w, 0) << -from : 0;
            s.limb[i] = static_cast<uint32_t>(low);
        }
    }
    s.negative = w.negative;
    trim(s);
    return s;
}

int bitlength(const wideinteger& w) {
    return w.length == 0 ? 0 : 32 * w.length - std::countl_zero(w.limb[w.length - 1]);
}

wideinteger operator+(const wideinteger& x, const wideinteger& y) { return signedsum(x, y, y.negative); }

wideinteger operator-(const wideinteger& x, const wideinteger& y) {
    return signedsum(x, y, y.length > 0 && !y.negative);
}

wideinteger operator*(const wideinteger& x, const wideinteger& y) {
    wideinteger p;
    if (x.length == 0 || y.length == 0) return p;
    p.length = x.length + y.length;
    std::fill(p.limb, p.limb + p.length, 0);
    for (int i = 0; i < x.length; i++) {
        uint64_t carry = 0;
        for (int j = 0; j < y.length; j++) {
            carry += static_cast<uint64_t>(x.limb[i]) * y.limb[j] + p.limb[i + j];
            p.limb[i + j] = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        p.limb[i + y.length] = static_cast<uint32_t>(carry);
    }
    p.negative = x.negative != y.negative;
    trim(p);
    return p;
}

void floordivide(const wideinteger& x, const wideinteger& d, wideinteger& q, wideinteger& r) {
    dividemagnitudes(x, d, q, r);
    if (!x.negative) return;
    if (r.length > 0) {  // -|x| = -(q + 1) d + (d - r)
        wideinteger one;
        one.limb[0] = 1;
        one.length = 1;
        q = addmagnitudes(q, one);
        r = subtractmagnitudes(d, r);
    }
    q.negative = q.length > 0;
}

int compare(const wideinteger& x, const wideinteger& y) {
    if (x.negative != y.negative) return x.negative ? -1 : 1;
    int c = comparemagnitudes(x, y);
    return x.negative ? -c : c;
}
