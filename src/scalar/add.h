// The rule of ADD: what one pair of elements gives.
#pragma once

#include <cmath>
#include <cstdint>

#include "dyadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct AddRule {
    static constexpr uint16_t opcode = ADD;
    static constexpr uint32_t refusal = ISADDRESS | HASASCII | HASUNICODE;
    static constexpr bool scalar_first = true;
    static constexpr dyadic_worker_half worker = vec_add;
    static constexpr bool accepts(uint32_t kind) { return kind >= INTEGER && kind <= OCTONION; }
    static constexpr bool infallible(uint32_t, uint32_t) { return true; }

    // The narrower operand's parts are added to the first parts of the wider
    // one; two integers stay an integer while the sum is in range. Values
    // are stored cartesian whatever their form, so a polar complex adds like
    // any other and keeps its form.
    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& result, pair_context& pc) {
        if constexpr (KL == INTEGER && KR == INTEGER) {
            double sum = static_cast<double>(l.value.integer) + static_cast<double>(r.value.integer);
            result.form = FORM_NUMBER;
            result.attributes = 0;
            if (std::fabs(sum) <= static_cast<double>(INTEGER_LIMIT)) {
                result.kind = INTEGER;
                result.value.integer = static_cast<int64_t>(sum);
                return HASINTEGER;
            }
            result.kind = REAL;
            result.value.real = sum;
            pc.flops += 1;
            return HASREAL;
        } else {
            constexpr uint32_t K = KL > KR ? KL : KR;
            constexpr int narrow = parts<KL> < parts<KR> ? parts<KL> : parts<KR>;
            double a[parts<KL>], b[parts<KR>];
            readparts<KL>(l, a);
            readparts<KR>(r, b);
            double* wide = KL >= KR ? a : b;
            const double* other = KL >= KR ? b : a;
            for (int i = 0; i < narrow; i++) wide[i] += other[i];
            pc.flops += narrow;
            result.kind = K;
            writeparts<K>(result, wide, pc.octonion);
            if constexpr (K == COMPLEX) {
                // the complex operand decides the form; of two, the leading one
                const element& lead = KL != COMPLEX ? r : KR != COMPLEX ? l : pc.right_leads ? r : l;
                result.form = lead.form;
                result.attributes = KL == KR ? keptattributes(lead) : lead.attributes & ~NAMED;
            } else {
                result.form = FORM_NUMBER;
                result.attributes = 0;
            }
            return kindbit(K);
        }
    }
};
