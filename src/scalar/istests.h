// The type tests: ISBOOLEAN and ISLOGICAL ask whether an element holds a
// truth value, ISPOLAR, ISCARTESIAN, ISBINARY and ISNUMBER whether it
// carries one form tag. Every element that is not a subarray becomes the
// integer answer 1 or 0 with attributes 0. Each function's unit
// instantiates the monadic frame with its rule.
#pragma once

#include "truth.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

// The worker half of each test.
template <bool Logical> constexpr monadic_worker_half truthtest = Logical ? vec_islogical : vec_isboolean;

// ISBOOLEAN (Logical false) and ISLOGICAL (true). A form that marks a truth
// value answers alone; otherwise every component must be 0 or 1 (ISBOOLEAN)
// or lie in [0, 1] (ISLOGICAL).
template <bool Logical>
struct IsTruthRule : CharacterNumericRule<(Logical ? ISLOGICAL : ISBOOLEAN), truthtest<Logical>> {
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context&) {
        bool answer;
        if constexpr (K == ASCII)
            answer = !Logical && s.form == FORM_BINARY && s.value.ascii <= 1;
        else if constexpr (K == INTEGER)
            answer = s.form == FORM_BOOLEAN || static_cast<uint64_t>(s.value.integer) <= 1;
        else
            answer = Logical ? (s.form & (FORM_BOOLEAN | FORM_LOGICAL)) || every<K>(s, degree)
                             : s.form == FORM_BOOLEAN || every<K>(s, bit);
        return booleaninteger(r, answer, 0);
    }

  private:
    static bool bit(double x) { return x == 0.0 || x == 1.0; }
    static bool degree(double x) { return x >= 0.0 && x <= 1.0; }
    template <uint32_t K> static bool every(const element& s, bool (*test)(double)) {
        const double* c = componentsof<K>(s);
        for (int p = 0; p < parts<K>; p++)
            if (!test(c[p])) return false;
        return true;
    }
};

// The form tests, by instruction: the tag each compares with (the whole
// 16 bits) and the kinds that can answer 1; the others answer 0.
template <uint16_t Opcode> struct IsFormRule {
    static constexpr uint16_t opcode = Opcode;
    static constexpr monadic_worker_half worker = Opcode == ISPOLAR      ? vec_ispolar
                                                  : Opcode == ISCARTESIAN ? vec_iscartesian
                                                  : Opcode == ISBINARY    ? vec_isbinary
                                                                          : vec_isnumber;
    static constexpr uint16_t tag = Opcode == ISPOLAR      ? FORM_POLAR
                                    : Opcode == ISCARTESIAN ? FORM_CARTESIAN
                                    : Opcode == ISBINARY    ? FORM_BINARY
                                                            : FORM_NUMBER;
    static constexpr bool answers(uint32_t kind) {
        if (Opcode == ISPOLAR || Opcode == ISCARTESIAN) return kind >= COMPLEX;
        if (Opcode == ISBINARY) return kind <= REAL;
        return true;
    }
    static constexpr bool accepts(uint32_t kind) { return kind >= INTEGER && kind <= OCTONION; }
    static constexpr bool infallible(uint32_t) { return true; }

    // An octonion's answer keeps FORM_NUMBER.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context&) {
        return booleaninteger(r, answers(K) && s.form == tag, 0, K == OCTONION ? FORM_NUMBER : FORM_BOOLEAN);
    }
};
