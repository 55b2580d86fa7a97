// CONTRADICTION: how far the components of a hypercomplex number, read as
// truth degrees, are from balance: |sum - n/2| x 2/n, a real; characters,
// integers and reals, of one component, give the integer 0. And the one
// instantiation of the monadic frame for it.
#include <cmath>

#include "truth.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

// Trailing NaN components of a quaternion (the last) and of an octonion
// (down to the sixth) are not counted.
template <uint32_t K> static int countedparts(const double* c) {
    int n = parts<K>;
    int least = K == QUATERNION ? 3 : K == OCTONION ? 5 : 2;
    while (n > least && std::isnan(c[n - 1])) n--;
    return n;
}

template <uint32_t K> static double measure(const double* c, bool clamped) {
    int n = countedparts<K>(c);
    double sum = 0.0;
    for (int p = 0; p < n; p++) sum += clamped ? clamp01(c[p]) : c[p];
    double offset = std::fabs(sum - n / 2.0);
    return n == 2 ? offset : offset * (2.0 / n);
}

struct ContradictionRule : CharacterNumericRule<CONTRADICTION, vec_contradiction> {
    static constexpr uint32_t traits = UNMARKED;
    static constexpr bool unmarked(uint32_t) { return true; }

    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == ASCII || K == INTEGER || K == REAL) {
            return booleaninteger(r, false, r.attributes);
        } else {
            // a truth value of the component-wise forms is summed unclamped
            bool truth = truthform(s.form);
            double value = measure<K>(componentsof<K>(s), !truth);
            uint16_t form = K == COMPLEX && truth ? s.form : uint16_t{FORM_LOGICAL};
            return numberresult<REAL>(r, mc, form, r.attributes, &value);
        }
    }
};

MONADIC_FRAME_INSTANCES(ContradictionRule);

void contradiction(space* top, space* instruction, space* quads, int copy) {
    monadic_main<ContradictionRule>(top, instruction, quads, copy);
}
