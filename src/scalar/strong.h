// The rule of the strong connectives STRONGAND, STRONGOR, STRONGNAND and
// STRONGNOR: each component is read as a truth degree and two degrees are
// combined by the bounded difference or the bounded sum, or by their
// complements. Two integers stay an integer 0 or 1.
#pragma once

#include <cstdint>

#include "dyadic_frame.h"
#include "truth.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

enum class Strong { And, Or, Nand, Nor };

inline constexpr uint16_t strongopcodes[] = {STRONGAND, STRONGOR, STRONGNAND, STRONGNOR};
inline constexpr dyadic_worker_half strongworkers[] = {vec_strongand, vec_strongor, vec_strongnand,
                                                       vec_strongnor};

template <Strong C> struct StrongRule {
    static constexpr uint16_t opcode = strongopcodes[static_cast<int>(C)];
    static constexpr uint32_t refusal = ISADDRESS;  // characters are refused pair by pair
    static constexpr bool scalar_first = true;
    static constexpr dyadic_worker_half worker = strongworkers[static_cast<int>(C)];
    static constexpr bool accepts(uint32_t kind) { return kind >= INTEGER && kind <= OCTONION; }
    static constexpr bool infallible(uint32_t, uint32_t) { return true; }

    // In the written order: NaN and the sign of a zero depend on it.
    static double combine(double a, double b) {
        double s = a + b;
        if constexpr (C == Strong::And) return 1.0 > s ? 0.0 : s + (-1.0);
        else if constexpr (C == Strong::Or) return 1.0 > s ? a + b : 1.0;
        else if constexpr (C == Strong::Nand) return 1.0 > s ? 1.0 - 0.0 : 1.0 - ((a + b) + (-1.0));
        else return 1.0 > s ? 1.0 - (a + b) : 1.0 - 1.0;
    }

    static bool integers(int64_t l, int64_t r) {
        if constexpr (C == Strong::And) return l > 0 && r > 0;
        else if constexpr (C == Strong::Or) return l > 0 || r > 0;
        else if constexpr (C == Strong::Nand) return !(l > 0 && r > 0);
        else return !(l > 0 || r > 0);
    }

    // The complements keep the number form for two quaternions where one
    // operand's kind is known for the whole loop.
    static uint16_t form(uint32_t kl, uint32_t kr, const pair_context& pc) {
        bool complement = C == Strong::Nand || C == Strong::Nor;
        bool perpair = pc.shape.loop == EXTENSION_GENERAL || pc.shape.loop == SAMERANK_GENERAL;
        return complement && kl == QUATERNION && kr == QUATERNION && !perpair ? FORM_NUMBER : FORM_LOGICAL;
    }

    // The truth degrees of the first parts that both operands have are
    // combined; the wider operand's other parts give 0.
    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& result, pair_context& pc) {
        result.attributes = 0;
        if constexpr (KL == INTEGER && KR == INTEGER) {
            result.kind = INTEGER;
            result.form = FORM_BOOLEAN;
            result.value.integer = integers(l.value.integer, r.value.integer);
            return HASINTEGER;
        } else {
            constexpr uint32_t K = KL > KR ? KL : KR;
            double w[parts<K>] = {};
            pc.flops += combineparts<KL, KR>(l, r, w, combine);
            result.kind = K;
            result.form = form(KL, KR, pc);
            writeparts<K>(result, w, pc.octonion);
            return kindbit(K);
        }
    }
};

using StrongAndRule = StrongRule<Strong::And>;
using StrongOrRule = StrongRule<Strong::Or>;
using StrongNandRule = StrongRule<Strong::Nand>;
using StrongNorRule = StrongRule<Strong::Nor>;
