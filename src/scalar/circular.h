// The rule of CIRCULAR: L holds the values, R the function codes -7 to 7
// (an integer each, or a subarray of codes applied through a nested call).
#pragma once

#include <cstdint>

#include "dyadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct CircularRule {
    static constexpr uint16_t opcode = CIRCULAR;
    static constexpr uint32_t refusal = ISADDRESS | HASASCII | HASUNICODE;
    static constexpr bool scalar_first = false;
    static constexpr dyadic_worker_half worker = vec_circular;
    static constexpr uint32_t traits = JUDGES | HELDBESIDE | SCALARVERDICT | VALIDATED | PROBABLE;

    static constexpr bool numeric(uint32_t kind) { return kind >= INTEGER && kind <= OCTONION; }
    static constexpr bool badcode(int64_t code) { return static_cast<uint64_t>(code + 7) > 14; }

    // Loops where a nested code is taken through a nested call: those with
    // a mixed values operand, and scalar extension (where a nested code
    // always makes the general loop). Elsewhere it is refused with 85.
    static constexpr bool nestscodes(uint32_t loop) {
        return loop == EXTENSION_GENERAL || loop == SAMERANK_LEFT_MIXED || loop == SAMERANK_GENERAL;
    }

    // The code is examined before the value, except that a single value is
    // examined before any code.
    static constexpr uint32_t verdict(uint32_t kl, uint32_t kr, pair_shape shape) {
        if (shape.orientation == PAIR_LEFTSCALAR && !numeric(kl) && kl != SUBARRAY) return 994;
        if (kr == SUBARRAY && nestscodes(shape.loop)) return numeric(kl) || kl == SUBARRAY ? NESTED : 162;
        if (kr != INTEGER) return 85;
        if (kl == SUBARRAY) return NESTED;
        return numeric(kl) ? COMPUTE : 994;
    }

    // A pair judged at its element: a bad code before a bad value.
    static uint32_t judge(const element& l, const element& r, pair_shape shape) {
        if (r.kind == INTEGER && badcode(r.value.integer)) return 85;
        return verdict(l.kind, r.kind, shape);
    }

    // The operand examined once: a single value; the values beside mixed
    // codes, after the first code; codes of one kind beside mixed values.
    static constexpr uint32_t held(uint32_t kind, uint32_t other, pair_shape shape) {
        switch (shape.loop) {
        case EXTENSION_GENERAL:
            if (shape.orientation == PAIR_RIGHTSCALAR) return COMPUTE;  // scalarverdict() judged it
            return numeric(kind) || kind == SUBARRAY ? COMPUTE : 994;
        case SAMERANK_RIGHT_MIXED:
            if (other != INTEGER) return 85;
            return numeric(kind) ? COMPUTE : 994;
        default:
            return kind == INTEGER ? COMPUTE : 85;
        }
    }

    // A single code is judged once, kind and range, before any value.
    static uint32_t scalarverdict(const element& scalar, pair_shape shape) {
        if (shape.orientation != PAIR_RIGHTSCALAR || scalar.kind == SUBARRAY) return COMPUTE;
        return scalar.kind == INTEGER && !badcode(scalar.value.integer) ? COMPUTE : 85;
    }

    // A judged code leaves nothing to fail.
    static constexpr bool validated(uint32_t, uint32_t, bool rightscalar) { return rightscalar; }
    static constexpr bool infallible(uint32_t, uint32_t) { return false; }

    // A single code gives the result none of its ISPROBABLE.
    static uint32_t probable(const dyadic_plan& plan) {
        if (plan.extension && plan.scalar_side) return plan.result.flags & ISPROBABLE;
        return plan.combined & ISPROBABLE;
    }

    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& out, pair_context& pc);
};
