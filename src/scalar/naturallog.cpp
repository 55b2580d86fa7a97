// NATURALLOG: the natural logarithm of every number, and the one
// instantiation of the monadic frame for it that its worker half links to.
#include <cmath>
#include <numbers>

#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/math.h"
#include "tavrin/scalar.h"

struct NaturallogRule : NumericRule<NATURALLOG, vec_naturallog> {
    // Values are stored cartesian whatever their form, so a polar value is
    // taken by its stored parts and keeps its form. Integers and reals have
    // no complex logarithm: 0 gives -infinity, a negative number NaN. The
    // real part is the log of the norm, next to 1 without cancellation.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == INTEGER || K == REAL) {
            double x;
            readparts<K>(s, &x);
            writereal(r, std::log(x));
            return HASREAL;
        } else if constexpr (K == COMPLEX) {
            const double* z = s.value.complex_;
            double x = z[0], y = z[1];
            writecomplex(r, s, lognorm(x * x + y * y, z, 2), zeroangle(y, x));
            mc.flops += 6;
            return HASCOMPLEX;
        } else {
            return hypercomplex<K>(s, r, mc);
        }
    }

    static constexpr double PI = std::numbers::pi;

    template <class F> static void scale(double* q, int n, F f) {
        for (int k = 1; k < n; k++) q[k] = static_cast<double>(q[k] * f);
    }

    static void writecomplex(element& r, const element& s, double re, double im) {
        r.kind = COMPLEX;
        r.form = keptform(s.form);
        r.value.complex_[0] = re;
        r.value.complex_[1] = im;
    }

    // ln(q0 + v) = ln N + v theta / |v|, theta the angle of the value from
    // the real axis. With no vector part a negative value gives the complex
    // (ln N, pi) and any other value a real, which loses RMARK.
    template <uint32_t K>
    static uint32_t hypercomplex(const element& s, element& r, monadic_context& mc) {
        constexpr int n = parts<K>;
        constexpr double weight = K == QUATERNION ? 13 : 29;
        double q[n];
        readparts<K>(s, q);
        double v = 0;
        for (int k = 1; k < n; k++) v += q[k] * q[k];
        double logarithm = lognorm(v + q[0] * q[0], q, n);
        // The factor is theta / |v|, which N sin theta equals: with sin theta
        // rounded it keeps few digits next to the negative real axis. The
        // weight still counts the sine. |v|, theta and the factor are long
        // double, so that each part is rounded once (in doubles their three
        // roundings reach some 3 ulps of a part), the factor does not
        // overflow where the parts it gives fit, and a |v| below the normal
        // doubles keeps its digits.
        long double vector = std::sqrt(widesquares(q + 1, n - 1));
        if (vector == 0) {
            mc.flops += weight;
            if (q[0] < 0) {
                writecomplex(r, s, logarithm, PI);
                return HASCOMPLEX;
            }
            writereal(r, logarithm);
            r.attributes = unmarkedattributes(s);
            return HASREAL;
        }
        scale(q, n, std::atan2(vector, static_cast<long double>(q[0])) / vector);
        q[0] = logarithm;
        r.kind = K;
        r.form = keptform(s.form);
        writeparts<K>(r, q, mc.octonion);
        mc.flops += weight + 3;
        return kindbit(K);
    }
};

MONADIC_FRAME_INSTANCES(NaturallogRule);

void naturallog(space* top, space* instruction, space* quads, int copy) {
    monadic_main<NaturallogRule>(top, instruction, quads, copy);
}
