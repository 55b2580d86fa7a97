// The comparisons that order two values, LESS, NOTGREATER, NOTLESS and
// GREATER: one rule over a relation. Every pair gives a boolean. Two
// characters compare as unsigned bytes and two integers as 64-bit integers,
// exactly; every other numeric pair by the difference d = a(L) - a(R) of
// their ordering values (ordering.h) under the comparison tolerance, which
// is absolute. Equal values differ by 0, also two equal infinities.
#pragma once

#include <cstdint>

#include "ordering.h"
#include "verdicts.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

// Whether a pair is compared exactly, without the tolerance.
template <uint32_t KL, uint32_t KR> constexpr bool exactpair = KL == ASCII || (KL == INTEGER && KR == INTEGER);

// d of a pair not compared exactly; the sign routines add their weights.
template <uint32_t KL, uint32_t KR> inline double tolerantdifference(const element& l, const element& r, double& flops) {
    double a = signedmagnitude<KL>(l, flops);
    double b = signedmagnitude<KR>(r, flops);
    if constexpr ((KL == INTEGER || KL == REAL) && (KR == INTEGER || KR == REAL)) return a == b ? 0.0 : a - b;
    else return magnitudedifference<KL, KR, true>(l, r, a, b);
}

// The weights of a pair: each operand's signed magnitude.
struct OperandWeights {
    template <uint32_t KL, uint32_t KR> static double weight(const element& l, const element& r, pair_shape) {
        return magnitudeweight<KL>(l) + magnitudeweight<KR>(r);
    }
};

template <class REL> struct ComparisonRule {
    static constexpr uint16_t opcode = REL::opcode;
    static constexpr uint32_t refusal = ISADDRESS;
    static constexpr bool scalar_first = false;
    static constexpr dyadic_worker_half worker = REL::worker;
    static constexpr uint32_t traits = TOLERANT;
    static constexpr bool tolerant = true;
    static constexpr kindtable table{kinds({INTEGER, REAL, COMPLEX, QUATERNION, OCTONION}), 0, true};
    static constexpr uint32_t verdict(uint32_t kl, uint32_t kr, pair_shape shape) {
        return familyverdict<table>(kl, kr, shape);
    }
    static constexpr uint32_t held(uint32_t kind, pair_shape shape) { return familyheld<table>(kind, shape); }
    static constexpr bool infallible(uint32_t, uint32_t) { return true; }

    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& out, pair_context& pc) {
        out.kind = INTEGER;
        out.form = FORM_BOOLEAN;
        out.attributes = 0;
        if constexpr (KL == ASCII) {
            out.value.integer = REL::exact(l.value.ascii, r.value.ascii);
        } else if constexpr (exactpair<KL, KR>) {
            out.value.integer = REL::exact(l.value.integer, r.value.integer);
        } else {
            pc.flops += REL::template weight<KL, KR>(l, r, pc.shape);
            out.value.integer = REL::holds(tolerantdifference<KL, KR>(l, r, pc.flops), pc.tolerance);
        }
        return HASINTEGER;
    }
};

// LESS weighs a pair by its kinds, by the form and sign of a complex
// operand and, for two complex operands or a complex L against an integer,
// by which side is the scalar.
struct LessWeights {
    static double formweight(const element& c, double usual) { return is_polar_tag(c.form) ? usual - 1 : usual; }
    static double signweight(const element& c) { return complexzero(c) ? 2 : 3; }

    template <uint32_t KL, uint32_t KR> static double weight(const element& l, const element& r, pair_shape shape) {
        constexpr bool plainl = KL == INTEGER || KL == REAL, plainr = KR == INTEGER || KR == REAL;
        bool rightscalar = shape.orientation == PAIR_RIGHTSCALAR;
        if constexpr (plainl && plainr) {
            return 3;
        } else if constexpr (KL == COMPLEX && KR == COMPLEX) {
            return (formweight(l, rightscalar ? 2 : 3) + 4 + signweight(l)) + (formweight(r, 2) + 4 + signweight(r));
        } else if constexpr (KL == COMPLEX || KR == COMPLEX) {
            const element& c = KL == COMPLEX ? l : r;
            constexpr uint32_t other = KL == COMPLEX ? KR : KL;
            if constexpr (other == QUATERNION) return 17 + signweight(c);
            else if constexpr (other == OCTONION) return 25 + signweight(c);
            else return formweight(c, 4) + 4 + signweight(c) + (KL == COMPLEX && KR == INTEGER && !rightscalar ? 3 : 0);
        } else {
            constexpr int octonions = (KL == OCTONION) + (KR == OCTONION);
            return (plainl || plainr ? 12 : 21) + 8 * octonions;
        }
    }
};

struct LessRelation : LessWeights {
    static constexpr uint16_t opcode = LESS;
    static constexpr dyadic_worker_half worker = vec_less;
    template <class T> static int64_t exact(T a, T b) { return a < b; }
    static int64_t holds(double d, double ct) { return !(d >= 0) && !(ct >= -d); }
};

using LessRule = ComparisonRule<LessRelation>;

// The other three weigh each operand by its signed magnitude. NOTGREATER
// and NOTLESS pass a difference of exactly the tolerance, GREATER does not;
// a NaN difference makes GREATER hold, as LESS, and the other two fail.
struct NotGreaterRelation : OperandWeights {
    static constexpr uint16_t opcode = NOTGREATER;
    static constexpr dyadic_worker_half worker = vec_notgreater;
    template <class T> static int64_t exact(T a, T b) { return a <= b; }
    static int64_t holds(double d, double ct) { return d <= 0 || d <= ct; }
};

struct NotLessRelation : OperandWeights {
    static constexpr uint16_t opcode = NOTLESS;
    static constexpr dyadic_worker_half worker = vec_notless;
    template <class T> static int64_t exact(T a, T b) { return a >= b; }
    static int64_t holds(double d, double ct) { return d >= 0 || ct >= -d; }
};

struct GreaterRelation : OperandWeights {
    static constexpr uint16_t opcode = GREATER;
    static constexpr dyadic_worker_half worker = vec_greater;
    template <class T> static int64_t exact(T a, T b) { return a > b; }
    static int64_t holds(double d, double ct) { return !(0 >= d) && !(ct >= d); }
};

using NotGreaterRule = ComparisonRule<NotGreaterRelation>;
using NotLessRule = ComparisonRule<NotLessRelation>;
using GreaterRule = ComparisonRule<GreaterRelation>;
