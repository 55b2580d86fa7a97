// The rule of DIVIDE: what one pair of elements gives, always L divided by
// R, in floating point; a zero divisor is no error.
#pragma once

#include <cmath>
#include <cstdint>

#include "add.h"
#include "algebra.h"

struct DivideRule {
    static constexpr uint16_t opcode = DIVIDE;
    static constexpr uint32_t refusal = ISADDRESS | HASASCII | HASUNICODE;
    static constexpr bool scalar_first = false;
    static constexpr dyadic_worker_half worker = vec_divide;
    static constexpr bool accepts(uint32_t kind) { return kind >= INTEGER && kind <= OCTONION; }
    static constexpr bool infallible(uint32_t, uint32_t) { return true; }

    // The weights of the hypercomplex quotients but quaternion by
    // quaternion, dividend's kind first.
    template <uint32_t KL, uint32_t KR> static constexpr double weight() {
        constexpr uint32_t l = KL <= REAL ? REAL : KL, r = KR <= REAL ? REAL : KR;
        constexpr double table[4][4] = {
            // by real, complex, quaternion, octonion
            {0, 0, 18, 38},   // real
            {0, 0, 26, 54},   // complex
            {4, 20, 0, 86},   // quaternion
            {8, 37, 74, 150}  // octonion
        };
        return table[l - REAL][r - REAL];
    }

    // A quotient of two integers is an integer when it is whole and from 0
    // to the integer limit (a negative zero counts as 0).
    static bool integral(double q) {
        return q >= 0 && q <= static_cast<double>(INTEGER_LIMIT) && q == std::trunc(q);
    }

    template <uint32_t KL, uint32_t KR>
    [[gnu::always_inline]] static uint32_t pair(const element& l, const element& r, element& result,
                                                pair_context& pc) {
        constexpr uint32_t K = KL > KR ? KL : KR;
        double a[parts<KL>], b[parts<KR>];
        readparts<KL>(l, a);
        readparts<KR>(r, b);
        if constexpr (K == INTEGER) {
            double q = a[0] / b[0];
            if (integral(q)) {
                result.kind = INTEGER;
                result.value.integer = static_cast<int64_t>(q);
                return HASINTEGER;
            }
            result.kind = REAL;
            result.value.real = q;
            pc.flops += 1;
            return HASREAL;
        } else if constexpr (K == REAL) {
            // NaN by NaN is 1 but with the scalar on the right
            bool nans = KL == REAL && KR == REAL && std::isnan(a[0]) && std::isnan(b[0]) &&
                        pc.shape.orientation != PAIR_RIGHTSCALAR;
            result.kind = REAL;
            result.value.real = nans ? 1.0 : a[0] / b[0];
            pc.flops += 1;
            return HASREAL;
        } else if constexpr (K == COMPLEX) {
            result.kind = COMPLEX;
            if constexpr (KL == COMPLEX && KR == COMPLEX) {
                complexquotient(a, b, result.value.complex_, pc);
                result.form = l.form;
                result.attributes = keptattributes(l);
            } else if constexpr (KL == COMPLEX) {
                result.value.complex_[0] = a[0] / b[0];
                result.value.complex_[1] = a[1] / b[0];
                result.form = l.form;
                result.attributes = l.attributes & ~NAMED;
                pc.flops += 2;
            } else {
                double x = a[0], c = b[0], d = b[1];
                quotientparts(realbycomplexterms<double>(x, c, d),
                              [=] { return realbycomplexterms<long double>(x, c, d); }, result.value.complex_, 2);
                result.form = r.form;
                result.attributes = r.attributes & ~NAMED;
                pc.flops += 8;
            }
            return HASCOMPLEX;
        } else {
            double q[parts<K>];
            if constexpr (KR <= REAL) {
                for (int k = 0; k < parts<K>; k++) q[k] = a[k] / b[0];
                pc.flops += weight<KL, KR>();
            } else if constexpr (KL == QUATERNION && KR == QUATERNION) {
                // a k part that is 0 takes no part in the quotient
                bool lk = a[3] != 0, rk = b[3] != 0;
                hyperquotient(a, 3 + lk, b, 3 + rk, q, 4);
                pc.flops += lk ? (rk ? 42 : 31) : (rk ? 34 : 26);
                result.form = FORM_NUMBER;
                result.attributes = 0;
            } else {
                hyperquotient(a, parts<KL>, b, parts<KR>, q, parts<K>);
                pc.flops += weight<KL, KR>();
            }
            result.kind = K;
            writeparts<K>(result, q, pc.octonion);
            return kindbit(K);
        }
    }

    // (a + bi) / (c + di), with shortcuts for a zero imaginary part.
    [[gnu::always_inline]] static void complexquotient(const double* l, const double* r, double* q,
                                                       pair_context& pc) {
        double a = l[0], b = l[1], c = r[0], d = r[1];
        if (b == 0 && d == 0) {
            q[0] = a / c, q[1] = 0.0;
            pc.flops += 1;
        } else if (b == 0) {
            quotientparts(realbycomplexterms<double>(a, c, d), [=] { return realbycomplexterms<long double>(a, c, d); },
                          q, 2);
            pc.flops += 7;
        } else if (d == 0) {
            quotientparts(complexbyrealterms<double>(a, b, c), [=] { return complexbyrealterms<long double>(a, b, c); },
                          q, 2);
            pc.flops += 5;
        } else {
            quotientparts(complexbycomplexterms<double>(a, b, c, d),
                          [=] { return complexbycomplexterms<long double>(a, b, c, d); }, q, 2);
            pc.flops += 11;
        }
    }
};
