// The rule that DEG and RAD share: integers and reals are converted by
// UNIT::factor (a type: not every compiler takes a double as a template
// argument); a hypercomplex value keeps its parts and form and only gains
// DEGREES (DEG) or loses it (RAD), which says how its polar angles show.
#pragma once

#include "monadic_frame.h"

template <uint16_t OPCODE, monadic_worker_half WORKER, class UNIT, bool DEGREESSHOWN>
struct AngleRule : NumericRule<OPCODE, WORKER> {
    // A converted number loses NAMED alone; its one product counts 2.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == INTEGER || K == REAL) {
            double x;
            readparts<K>(s, &x);
            writereal(r, x * UNIT::factor);
            r.attributes = s.attributes & ~NAMED;
            mc.flops += 2;
            return HASREAL;
        } else {
            r = s;
            r.attributes = DEGREESSHOWN ? s.attributes | DEGREES : s.attributes & ~DEGREES;
            if constexpr (K == OCTONION) readparts<K>(s, mc.octonion);
            return kindbit(K);
        }
    }
};
