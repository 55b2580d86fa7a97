// What FLOOR, CEILING and TRUNCATE share: a rounded real becomes an integer
// within the integer range, and integers are their own rounding; and the
// rule of FLOOR and CEILING, which are one rule rounding down or up.
#pragma once

#include <cmath>
#include <vector>

#include "monadic_frame.h"
#include "truth.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

// The result of a real rounded to f: the integer f when |f| is within the
// integer range (a NaN is not), else the real f.
inline uint32_t roundedreal(double f, element& r) {
    if (std::fabs(f) <= static_cast<double>(INTEGER_LIMIT)) {
        r.kind = INTEGER;
        r.value.integer = static_cast<int64_t>(f);
        return HASINTEGER;
    }
    r.kind = REAL;
    r.value.real = f;
    return HASREAL;
}

// Whether a value holds integers and nothing else at any depth: its flags
// say so for its own elements, not for its subarrays'. Such a value stays as
// it is.
inline bool integral(const space& value) {
    constexpr uint32_t numbers = HASREAL | HASCOMPLEX | HASQUATERNION | HASOCTONION;
    if ((value.flags & (HASINTEGER | COMPLEXED | numbers)) != HASINTEGER) return false;
    if (!(value.flags & STRUCTURED) || value.rank < 0) return true;
    std::vector<const space*> pending{&value};
    while (!pending.empty()) {
        const space* s = pending.back();
        pending.pop_back();
        if (s->rank < 0) return false;
        if (!s->data_pointer) continue;
        for (uint32_t i = 0; i < s->elements; i++) {
            const element& e = s->data_pointer[i];
            if (e.kind == SUBARRAY)
                pending.push_back(e.value.subarray);
            else if (e.kind != INTEGER)
                return false;
        }
    }
    return true;
}

// FLOOR (UP false) and CEILING (UP true). A hypercomplex value is rounded
// by its stored components, whatever its form, and one part moves by 1 more
// when the fractions add up: exactly to 1 for a complex number, to 1 less
// the tolerance for a quaternion or an octonion.
template <bool UP> struct RoundingRule {
    static constexpr uint16_t opcode = UP ? CEILING : FLOOR;
    static constexpr monadic_worker_half worker = UP ? vec_ceiling : vec_flooring;
    static constexpr uint32_t traits = TOLERANT | STAYS;
    static constexpr bool tolerant = true;
    static constexpr bool accepts(uint32_t kind) { return kind >= INTEGER && kind <= OCTONION; }
    static constexpr bool infallible(uint32_t) { return true; }
    static bool stays(const space& operand) { return integral(operand); }

    static double rounded(double x) { return UP ? std::ceil(x) : std::floor(x); }
    // The distance a component moved, 0 up to 1.
    static double fraction(double x, double f) { return UP ? f - x : x - f; }
    static constexpr double step = UP ? -1.0 : 1.0;

    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == INTEGER) {
            r = s;
            return HASINTEGER;
        } else {
            r.form = s.form;
            if constexpr (K == REAL) {
                return roundedreal(rounded(s.value.real), r);
            } else {
                r.kind = K;
                constexpr int m = parts<K>;
                const double* c = componentsof<K>(s);  // read before any result is written
                double f[m], fractions[m];
                for (int p = 0; p < m; p++) {
                    f[p] = rounded(c[p]);
                    fractions[p] = fraction(c[p], f[p]);
                }
                if constexpr (K == COMPLEX) {
                    if (!(fractions[0] + fractions[1] < 1)) f[fractions[0] >= fractions[1] ? 0 : 1] += step;
                } else {
                    int best = 0;
                    double sum = fractions[0];
                    for (int p = 1; p < m; p++) {
                        if (fractions[p] > fractions[best]) best = p;
                        sum += fractions[p];
                    }
                    if (sum >= 1 - mc.tolerance) f[best] += step;
                }
                double* out = resultcomponents<K>(r, mc);
                for (int p = 0; p < m; p++) out[p] = f[p];
                return kindbit(K);
            }
        }
    }
};
