// The rule that AND, OR, NAND and NOR share: each element is read as truth
// degrees, and the leading and the trailing degree of each part combine
// into the smaller (AND) or the larger (OR), or one minus it (NAND, NOR).
// Two integers or two characters give a boolean integer; OR combines bit
// patterns of two booleans or two binaries bit by bit.
//
// The scalar's element leads in scalar extension, whichever side it stands
// on (of two scalars, the right one); in the same-rank case L leads. The
// order decides what a NaN gives: the comparison is written so that a NaN
// makes it false.
#pragma once

#include <cstdint>

#include "truth.h"
#include "verdicts.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

enum class Connective { And, Or, Nand, Nor };

template <Connective C> struct ConnectiveRule {
    static constexpr bool larger = C == Connective::Or || C == Connective::Nor;
    static constexpr bool negated = C == Connective::Nand || C == Connective::Nor;

    static constexpr uint16_t opcode = C == Connective::And  ? AND
                                       : C == Connective::Or ? OR
                                       : C == Connective::Nand ? NAND
                                                               : NOR;
    static constexpr uint32_t refusal = ISADDRESS;  // characters and files reach the loops
    static constexpr bool scalar_first = true;
    static constexpr dyadic_worker_half worker = C == Connective::And  ? vec_and
                                                 : C == Connective::Or ? vec_or
                                                 : C == Connective::Nand ? vec_nand
                                                                         : vec_nor;
    static constexpr kindtable table{kinds({INTEGER, REAL, COMPLEX, QUATERNION, OCTONION}), 0, true};
    static constexpr uint32_t verdict(uint32_t kl, uint32_t kr, pair_shape shape) {
        return familyverdict<table>(kl, kr, shape);
    }
    static constexpr uint32_t held(uint32_t kind, pair_shape shape) { return familyheld<table>(kind, shape); }
    static constexpr bool infallible(uint32_t, uint32_t) { return true; }

    // Of the leading degree a and the trailing degree b.
    static double combine(double a, double b) {
        double kept = larger ? (a > b ? a : b) : (a > b ? b : a);
        return negated ? 1.0 - kept : kept;
    }
    static bool combine(bool a, bool b) {
        bool kept = larger ? a || b : a && b;
        return negated ? !kept : kept;
    }

    // AND also counts a closing weight by the narrower kind.
    template <uint32_t K> static constexpr double weight() {
        if constexpr (C != Connective::And) return 0;
        else return K == INTEGER ? 2 : 3 * parts<K>;
    }

    // Two quaternions keep the number form, except in NAND's and NOR's
    // loops that read both kinds at every element.
    static uint16_t quaternionform(const pair_context& pc) {
        bool general = pc.shape.loop == EXTENSION_GENERAL || pc.shape.loop == SAMERANK_GENERAL;
        return negated && general ? FORM_LOGICAL : FORM_NUMBER;
    }

    static uint32_t boolean(bool value, element& out) {
        out.kind = INTEGER;
        out.form = FORM_BOOLEAN;
        out.attributes = 0;
        out.value.integer = value;
        return HASINTEGER;
    }

    // OR of two booleans or two binaries keeps their common form.
    template <uint32_t K> static bool bitwise(const element& a, const element& b, element& out) {
        uint16_t common = a.form & b.form;
        if (C != Connective::Or || !(common & (FORM_BOOLEAN | FORM_BINARY))) return false;
        out.kind = K;
        out.form = common;
        out.attributes = 0;
        if constexpr (K == ASCII) out.value.ascii = a.value.ascii | b.value.ascii;
        else out.value.integer = a.value.integer | b.value.integer;
        return true;
    }

    // OR of a leading integer and a trailing real: against a truth degree
    // the integer's own value, against a boolean whether either is nonzero.
    static uint32_t integerreal(const element& a, const element& b, element& out, pair_context& pc) {
        out.form = FORM_LOGICAL;
        out.attributes = 0;
        double x = static_cast<double>(a.value.integer), y = b.value.real;
        if (b.form & FORM_LOGICAL) {
            out.kind = REAL;
            out.value.real = x > y ? x : y;
            pc.flops += 1;
            return HASREAL;
        }
        if ((a.form & b.form) & FORM_BOOLEAN) return boolean(a.value.integer != 0 || y != 0.0, out);
        out.kind = REAL;
        out.value.real = combine(a.value.integer > 0 ? 1.0 : 0.0, truthdegree(y));
        pc.flops += 1;
        return HASREAL;
    }

    template <uint32_t KA, uint32_t KB>
    static uint32_t lead(const element& a, const element& b, element& out, pair_context& pc) {
        if constexpr (KA == ASCII || (KA == INTEGER && KB == INTEGER)) {
            if (bitwise<KA>(a, b, out)) return kindbit(KA);
            if constexpr (KA == ASCII)
                return boolean(combine(charactertruth(a.value.ascii, false), charactertruth(b.value.ascii, false)), out);
            else
                return boolean(combine(a.value.integer > 0, b.value.integer > 0), out);
        } else if constexpr (C == Connective::Or && KA == INTEGER && KB == REAL) {
            return integerreal(a, b, out, pc);
        } else {
            constexpr uint32_t K = KA > KB ? KA : KB;
            double w[parts<K>] = {};
            auto degrees = [](double x, double y) { return combine(x, y); };
            pc.flops += combineparts<KA, KB>(a, b, w, degrees) + weight<KA < KB ? KA : KB>();
            out.kind = K;
            writeparts<K>(out, w, pc.octonion);
            out.form = KA == QUATERNION && KB == QUATERNION ? quaternionform(pc) : uint16_t{FORM_LOGICAL};
            out.attributes = 0;
            return kindbit(K);
        }
    }

    template <uint32_t KL, uint32_t KR>
    static uint32_t pair(const element& l, const element& r, element& out, pair_context& pc) {
        if (pc.shape.orientation == PAIR_RIGHTSCALAR) return lead<KR, KL>(r, l, out, pc);
        return lead<KL, KR>(l, r, out, pc);
    }
};

using AndRule = ConnectiveRule<Connective::And>;
using OrRule = ConnectiveRule<Connective::Or>;
using NandRule = ConnectiveRule<Connective::Nand>;
using NorRule = ConnectiveRule<Connective::Nor>;
