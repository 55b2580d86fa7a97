// EXPONENTIAL: e to the power of every number, and the one instantiation of
// the monadic frame for it that its worker half links to.
#include <cmath>

#include "monadic_frame.h"
#include "tavrin/instructions.h"
#include "tavrin/math.h"
#include "tavrin/scalar.h"

struct ExponentialRule : NumericRule<EXPONENTIAL, vec_exponential> {
    // Values are stored cartesian whatever their form, so a polar value is
    // raised by its stored parts and keeps its form. Where e^x overflows,
    // each part is its own unit value times e^x, which may fit, a flushed
    // unit giving 0. A sine is kept where its angle is as small.
    template <uint32_t K>
    static uint32_t apply(const element& s, element& r, monadic_context& mc) {
        if constexpr (K == INTEGER || K == REAL) {
            double x;
            readparts<K>(s, &x);
            writereal(r, std::exp(x));
            return HASREAL;
        } else if constexpr (K == COMPLEX) {
            double x = s.value.complex_[0], sy, cy;
            sincos(s.value.complex_[1], &sy, &cy);
            double e = std::exp(x);
            r.kind = COMPLEX;
            r.form = keptform(s.form);
            if (e == HUGE_VAL) {
                r.value.complex_[0] = timesexp(flushed(cy), x);
                r.value.complex_[1] = timesexp(flushedsine(sy, s.value.complex_[1]), x);
            } else {
                r.value.complex_[0] = flushed(cy) * e;
                r.value.complex_[1] = e * flushedsine(sy, s.value.complex_[1]);
            }
            mc.flops += 2;
            return HASCOMPLEX;
        } else {
            return hypercomplex<K>(s, r, mc);
        }
    }

    // e^(q0 + v) = e^q0 (cos |v| + v sin |v| / |v|); a value whose vector
    // part is 0 gives a real, which loses RMARK.
    template <uint32_t K>
    static uint32_t hypercomplex(const element& s, element& r, monadic_context& mc) {
        constexpr int n = parts<K>;
        double q[n];
        readparts<K>(s, q);
        double e = std::exp(q[0]);
        double squares = 0;
        for (int k = 1; k < n; k++) squares += q[k] * q[k];
        double magnitude = norm(squares, q + 1, n - 1);
        if (magnitude == 0) {
            writereal(r, e);
            r.attributes = unmarkedattributes(s);
            mc.flops += K == QUATERNION ? 5 : 13;
            return HASREAL;
        }
        if (magnitude > 1 && (plainsquares(squares) || magnitude > TURNEDNORM)) widevector(q, n, e, plainsquares(squares));
        else plainvector(q, n, e, magnitude);
        r.kind = K;
        r.form = keptform(s.form);
        writeparts<K>(r, q, mc.octonion);
        mc.flops += K == QUATERNION ? 7 : 15;
        return kindbit(K);
    }

    static void plainvector(double* q, int n, double e, double magnitude) {
        double sk, ck;
        sincos(magnitude, &sk, &ck);
        if (e == HUGE_VAL) {
            double t = q[0], f = flushedsine(sk, magnitude) / magnitude;
            q[0] = timesexp(flushed(ck), t);
            for (int k = 1; k < n; k++) q[k] = timesexp(q[k] * f, t);
        } else {
            double f = (flushedsine(sk, magnitude) * e) / magnitude;
            q[0] = e * flushed(ck);
            for (int k = 1; k < n; k++) q[k] *= f;
        }
    }

    // Past |v| of 1 the rounding of |v| to a double would come into cos |v|
    // and sin |v| |v| times larger: |v| is taken to twice the digits, the
    // sine, cosine and factor in long double, and each part rounded once,
    // a zero unit giving itself as timesexp does. Past 2^40, where twice
    // the digits no longer hold the angle's last bit, and where the squares
    // leave the plain range, the angle is |v| reduced modulo 2 pi from the
    // exact squares, and |v| the divisor in long double.
    static constexpr double TURNEDNORM = 0x1p40;

    [[gnu::cold]] static void widevector(double* q, int n, double e, bool plain) {
        splitnumber v = plain ? precisenorm(q + 1, n - 1) : splitnumber{0, std::sqrt(widesquares(q + 1, n - 1))};
        bool turned = splitvalue(v) > TURNEDNORM && std::isfinite(splitvalue(v));  // no part infinite or NaN
        splitnumber angle = turned ? turnednorm(q + 1, n - 1) : v;
        long double sine, cosine;
        splitsincos(angle, sine, cosine);
        long double size = e == HUGE_VAL ? std::exp(static_cast<long double>(q[0])) : e;
        long double f = flushedsine(sine, splitvalue(v)) / splitvalue(v);
        auto times = [size](long double unit) { return static_cast<double>(unit == 0 ? unit : unit * size); };
        q[0] = times(flushed(cosine));
        for (int k = 1; k < n; k++) q[k] = times(q[k] * f);
    }
};

MONADIC_FRAME_INSTANCES(ExponentialRule);

void exponential(space* top, space* instruction, space* quads, int copy) {
    monadic_main<ExponentialRule>(top, instruction, quads, copy);
}
