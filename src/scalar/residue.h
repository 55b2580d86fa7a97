// The rule of RESIDUE: L is the value, R the modulus, on either side of a
// scalar extension and at every level of nesting.
#pragma once

#include <cstdint>

#include "verdicts.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct ResidueRule {
    static constexpr uint16_t opcode = RESIDUE;
    static constexpr uint32_t refusal = ISADDRESS | HASASCII | HASUNICODE;
    static constexpr bool scalar_first = false;
    static constexpr dyadic_worker_half worker = vec_residue;
    static constexpr kindtable table{kinds({INTEGER, REAL, COMPLEX}), kinds({QUATERNION, OCTONION}), false};
    static constexpr uint32_t verdict(uint32_t kl, uint32_t kr, pair_shape shape) {
        return familyverdict<table>(kl, kr, shape);
    }
    static constexpr uint32_t held(uint32_t kind, pair_shape shape) { return familyheld<table>(kind, shape); }
    static constexpr bool infallible(uint32_t, uint32_t) { return true; }

    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& out, pair_context& pc);
};
