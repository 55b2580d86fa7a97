// The rule that POLAR and CARTESIAN share: values are stored cartesian
// whatever their form, so a hypercomplex value only takes the form it is to
// be shown in, `converted` for one of FORM_NUMBER and `relabelled` for any
// other; integers and reals stay whole.
#pragma once

#include "monadic_frame.h"

template <uint16_t OPCODE, monadic_worker_half WORKER, uint16_t CONVERTED, uint16_t RELABELLED>
struct RelabelRule : NumericRule<OPCODE, WORKER> {
    // The attributes stay whole, a complex value's name too.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        r = s;
        if constexpr (K != INTEGER && K != REAL) r.form = s.form == FORM_NUMBER ? CONVERTED : RELABELLED;
        if constexpr (K == OCTONION) readparts<K>(s, mc.octonion);
        return kindbit(K);
    }
};
