// The rule of LOGARITHM: L is the value and R the base, on either side of a
// scalar extension and at every level of nesting.
#pragma once

#include <cstdint>

#include "realcomplex.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct LogarithmRule : RealComplexRule {
    static constexpr uint16_t opcode = LOGARITHM;
    static constexpr dyadic_worker_half worker = vec_logarithm;
    static constexpr bool infallible(uint32_t, uint32_t) { return true; }

    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& out, pair_context& pc);
};
