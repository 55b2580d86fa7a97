// The rule of BINOMIAL: R over L, L the lower index and R the upper one, on
// either side of a scalar extension and at every level of nesting.
#pragma once

#include <cstdint>

#include "realcomplex.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct BinomialRule : RealComplexRule {
    static constexpr uint16_t opcode = BINOMIAL;
    static constexpr dyadic_worker_half worker = vec_binomial;
    static constexpr uint32_t traits = TOLERANT;
    static constexpr bool tolerant = true;
    // An integer lower index never meets the one refusal of two reals.
    static constexpr bool infallible(uint32_t kl, uint32_t kr) {
        return kl == INTEGER && (kr == INTEGER || kr == REAL);
    }

    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& out, pair_context& pc);
};
