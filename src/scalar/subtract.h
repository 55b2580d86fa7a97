// The rule of SUBTRACT: what one pair of elements gives, always L - R.
#pragma once

#include <cstdint>

#include "add.h"

struct SubtractRule {
    static constexpr uint16_t opcode = SUBTRACT;
    static constexpr uint32_t refusal = ISADDRESS | HASASCII | HASUNICODE;
    static constexpr bool scalar_first = false;
    static constexpr dyadic_worker_half worker = vec_subtract;
    static constexpr bool accepts(uint32_t kind) { return kind >= INTEGER && kind <= OCTONION; }
    static constexpr bool infallible(uint32_t, uint32_t) { return true; }

    // The weights of the pairs whose result is complex or octonion; the
    // others count nothing.
    template <uint32_t KL, uint32_t KR> static constexpr double weight() {
        constexpr uint32_t K = KL > KR ? KL : KR;
        if constexpr (K == COMPLEX) return KL == KR ? 2 : 1;
        if constexpr (K == OCTONION) return KR == OCTONION ? 8 : KR == QUATERNION ? 4 : KR == COMPLEX ? 2 : 1;
        return 0;
    }

    // Part by part; a part that only R has is negated, a part that only L
    // has stays. Two integers stay an integer while the difference is in
    // range. Values are stored cartesian whatever their form.
    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& result, pair_context& pc) {
        result.form = FORM_NUMBER;
        result.attributes = 0;
        if constexpr (KL == INTEGER && KR == INTEGER) {
            int64_t difference = l.value.integer - r.value.integer;
            if (difference >= -INTEGER_LIMIT && difference <= INTEGER_LIMIT) {
                result.kind = INTEGER;
                result.value.integer = difference;
                return HASINTEGER;
            }
            result.kind = REAL;
            result.value.real = static_cast<double>(difference);
            return HASREAL;
        } else {
            constexpr uint32_t K = KL > KR ? KL : KR;
            double a[parts<KL>], b[parts<KR>], d[parts<K>];
            readparts<KL>(l, a);
            readparts<KR>(r, b);
            for (int i = 0; i < parts<K>; i++)
                d[i] = i >= parts<KR> ? a[i] : i >= parts<KL> ? -b[i] : a[i] - b[i];
            pc.flops += weight<KL, KR>();
            result.kind = K;
            writeparts<K>(result, d, pc.octonion);
            if constexpr (K == COMPLEX) {
                // the complex operand's form; of two, L's
                const element& complex = KL == COMPLEX ? l : r;
                result.form = complex.form;
                result.attributes = KL == KR ? keptattributes(complex) : complex.attributes & ~NAMED;
            }
            return kindbit(K);
        }
    }
};
