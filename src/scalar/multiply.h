// The rule of MULTIPLY: what one pair of elements gives, always L times R,
// and which pairs it takes: numbers of every kind, and characters times
// booleans.
#pragma once

#include <cmath>
#include <cstdint>

#include "add.h"
#include "algebra.h"

// Decides from two element kinds and the loop's shape whether a product is computed, wrapped or
// refused, and forms the product itself. The verdicts look at kinds alone, so a condition on a
// value, such as a boolean being 0 or 1, is left to the pair function. That function is compiled
// per pair of kinds, picks its branch from the wider one and hands complex work to the two helpers
// at the end. It returns the bit of the kind it stored, which operand kinds alone don't settle,
// since two integers may give a real. The rule keeps no state: costs accumulate in the caller's
// context.
struct MultiplyRule {
    static constexpr uint16_t opcode = MULTIPLY;
    static constexpr uint32_t refusal = ISADDRESS | HASUNICODE;
    static constexpr bool scalar_first = false;
    static constexpr dyadic_worker_half worker = vec_multiply;

    // Relies on the numeric kinds being numbered without a gap from INTEGER to OCTONION.
    static constexpr bool numeric(uint32_t kind) { return kind >= INTEGER && kind <= OCTONION; }
    static constexpr bool characters(uint32_t kl, uint32_t kr) {
        return (kl == ASCII && kr == INTEGER) || (kl == INTEGER && kr == ASCII);
    }

    // The homogeneous loops judge the array side (R in the same-rank loop)
    // first; the general ones wrap anything but a file beside a subarray.
    static constexpr uint32_t verdict(uint32_t kl, uint32_t kr, pair_shape shape) {
        if (characters(kl, kr) || (numeric(kl) && numeric(kr))) return COMPUTE;
        if (shape.loop == EXTENSION_HOMOGENEOUS) {
            bool rightscalar = shape.orientation == PAIR_RIGHTSCALAR;
            uint32_t array = rightscalar ? kl : kr, scalar = rightscalar ? kr : kl;
            // A numeric array beside a SUBARRAY scalar gets 991, but an ASCII array beside the
            // same scalar falls through to 162.
            if (array == SUBARRAY || (numeric(array) && scalar == SUBARRAY)) return 991;
            return array == UNICODE ? 994 : 162;
        }
        if (shape.loop == SAMERANK_HOMOGENEOUS) return kr == UNICODE || (kr == ASCII && kl == UNICODE) ? 994 : 162;
        // Tests the side opposite the subarray. When neither side is one, the result is
        // meaningless, and the next line discards it by asking for a SUBARRAY first.
        bool wrappable = kl == SUBARRAY ? kr >= SUBARRAY && kr <= OCTONION : kl >= SUBARRAY && kl <= OCTONION;
        return (kl == SUBARRAY || kr == SUBARRAY) && wrappable ? NESTED : 162;
    }
    static constexpr uint32_t held(uint32_t kind, pair_shape) {
        if (kind == UNICODE) return 994;
        return kind >= SUBARRAY && kind <= OCTONION ? COMPUTE : 162;
    }
    // Only the character branch of pair calls refuse, so a pair without ASCII has no value to
    // reject.
    static constexpr bool infallible(uint32_t kl, uint32_t kr) { return kl != ASCII && kr != ASCII; }

    // The weights of the hypercomplex products but quaternion times
    // quaternion.
    template <uint32_t KL, uint32_t KR> static constexpr double weight() {
        // Sorting the kinds lets most weights ignore operand order; an octonion with a complex or
        // a quaternion still looks at KL, as 24 against 26 shows.
        constexpr uint32_t low = KL < KR ? KL : KR, high = KL < KR ? KR : KL;
        if constexpr (high == QUATERNION) return low == COMPLEX ? 12 : 4;
        else if constexpr (low <= REAL) return 8;
        else if constexpr (low == COMPLEX) return KL == COMPLEX ? 24 : 26;
        else if constexpr (low == QUATERNION) return KL == QUATERNION ? 56 : 59;
        else return 120;
    }

    // A complex part that comes out NaN is taken as +infinity.
    static double unNaN(double part) { return std::isnan(part) ? INFINITY : part; }

    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& result, pair_context& pc) {
        constexpr uint32_t K = KL > KR ? KL : KR;
        if constexpr (KL == ASCII || KR == ASCII) {
            const element& text = KL == ASCII ? l : r;
            int64_t boolean = (KL == ASCII ? r : l).value.integer;
            // The kinds admit any integer beside a character, so the value has to be tested here,
            // element by element.
            if (boolean != 0 && boolean != 1) refuse(149, pc.top, pc.instruction);
            result.kind = ASCII;
            // Times 1 the character stays, times 0 it becomes a blank: 'A' times 0 gives ' '.
            result.value.ascii = boolean ? text.value.ascii : ' ';
            return HASASCII;
        } else if constexpr (K <= REAL) {
            // of the scalar in scalar extension, of L in the same-rank case
            const element& source = pc.shape.orientation == PAIR_RIGHTSCALAR ? r : l;
            result.form = FORM_NUMBER;
            result.attributes = unmarkedattributes(source);
            double x = KL == INTEGER ? static_cast<double>(l.value.integer) : l.value.real;
            double y = KR == INTEGER ? static_cast<double>(r.value.integer) : r.value.real;
            if constexpr (K == INTEGER) {
                // Formed in double because an int64_t product could overflow, which is undefined.
                // The cast back comes only after the range test; a larger product stays REAL and
                // is the only one of the two that counts a flop.
                double p = x * y;
                if (std::fabs(p) <= static_cast<double>(INTEGER_LIMIT)) {
                    result.kind = INTEGER;
                    result.value.integer = static_cast<int64_t>(p);
                    return HASINTEGER;
                }
                result.kind = REAL;
                result.value.real = p;
                pc.flops += 1;
                return HASREAL;
            } else {
                result.kind = REAL;
                // A zero factor gives plain 0.0 even against an infinity or NaN, and 0 times -5
                // doesn't become -0.0.
                result.value.real = x == 0 || y == 0 ? 0.0 : x * y;
                pc.flops += 1;
                return HASREAL;
            }
        } else if constexpr (K == COMPLEX) {
            result.kind = COMPLEX;
            if constexpr (KL == COMPLEX && KR == COMPLEX)
                complexproduct(l, r, result, pc);
            else
                scaledcomplex(KL == COMPLEX ? l : r, KL == COMPLEX ? r : l, result, pc);
            return HASCOMPLEX;
        } else {
            // Left parts go in a and right parts in b, and must stay so: hypercomplex products
            // depend on the order of the factors.
            double a[parts<KL>], b[parts<KR>], p[parts<K>];
            readparts<KL>(l, a);
            readparts<KR>(r, b);
            int na = parts<KL>, nb = parts<KR>;
            if constexpr (KL == QUATERNION && KR == QUATERNION) {
                // a k part that is 0 takes no part in the product
                na -= a[3] == 0, nb -= b[3] == 0;
                // With k parts 0 and 4, na is 3 and nb is 4, so the sum 7 costs 20.
                pc.flops += na + nb == 8 ? 28 : na + nb == 6 ? 14 : 20;
                result.form = FORM_NUMBER;
                result.attributes = 0;
            } else {
                pc.flops += weight<KL, KR>();
            }
            hyperproduct(a, na, b, nb, p, parts<K>);
            result.kind = K;
            writeparts<K>(result, p, pc.octonion);
            return kindbit(K);
        }
    }

    // A number times a complex number, in either order: the complex
    // factor's form.
    static void scaledcomplex(const element& c, const element& x, element& result, pair_context& pc) {
        double s = x.kind == INTEGER ? static_cast<double>(x.value.integer) : x.value.real;
        result.value.complex_[0] = s * c.value.complex_[0];
        result.value.complex_[1] = s * c.value.complex_[1];
        result.form = c.form;
        // The complex factor's attributes survive except NAMED; those of the plain number are
        // dropped.
        result.attributes = c.attributes & ~NAMED;
        pc.flops += 2;
    }

    // (a + bi)(c + di), with shortcuts for a zero imaginary part; L's form.
    static void complexproduct(const element& l, const element& r, element& result, pair_context& pc) {
        double a = l.value.complex_[0], b = l.value.complex_[1];
        double c = r.value.complex_[0], d = r.value.complex_[1];
        double re, im;
        if (b == 0) {
            re = a * c;
            // Testing d keeps an infinite a from making NaN: (inf + 0i)(2 + 0i) has imaginary part
            // 0, not inf * 0.
            im = d != 0 ? a * d : 0.0;
            pc.flops += d != 0 ? 2 : 1;
        } else if (d == 0) {
            re = a * c;
            im = c * b;
            pc.flops += 2;
        } else {
            // With a and d infinite and b = c = 1, a * c - b * d is inf - inf, a NaN, which is
            // stored as +infinity.
            re = unNaN(a * c - b * d);
            im = unNaN(a * d + c * b);
            pc.flops += 6;
        }
        result.value.complex_[0] = re;
        result.value.complex_[1] = im;
        result.form = l.form;
        result.attributes = keptattributes(l);
    }
};
