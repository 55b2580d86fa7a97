#!/usr/bin/env python3
"""The largest relative error of numeric functions of the interpreter over
ranges of arguments, against 50-digit references from mpmath (more digits
where a part is far smaller than the other). Results are read back bit for
bit in the precise form (`'' WRITE`); a complex result is judged part by
part, a part below the smallest normal number against that number. The rows
marked in ulps count units in the last place instead: of the largest part,
or of each part's own, the smallest subnormal for a part below the normal
numbers.

    bench/accuracy.py [interpreter [option ...]]     (default build/tavrin)
    bench/accuracy.py --transcript      (the references of power/turned.in, limits.in and circle.in)

Not part of `make test` or `make bench`: it needs mpmath and takes a minute.
"""
import cmath
import math
from fractions import Fraction
import random
import re
import subprocess
import sys

import mpmath

mpmath.mp.dps = 50
TINY = 2.2250738585072014e-308
NUMBER = r'-?(?:inf|nan|[0-9.]+(?:e[-+]?[0-9]+)?)'
ELEMENT = re.compile(r'#?(' + NUMBER + r')(?:i(' + NUMBER + r'))?(?:j(' + NUMBER + r'))?(?:k(' + NUMBER + r'))?' +
                     ''.join(r'(?:%s(' % letter + NUMBER + r'))?' for letter in 'lmno'))


def literal(v):
    if isinstance(v, tuple) and len(v) == 8:
        return '%ri%rj%rk%rl%rm%rn%ro%r' % v
    if isinstance(v, tuple):
        return '%ri%rj%rk%r' % v
    if isinstance(v, complex):
        return '%ri%r' % (v.real, v.imag)
    return repr(float(v))


def vector(values):
    return '(' + ' '.join(literal(v) for v in values) + ')'


def run(command, sentences, prefix=''):
    """Each sentence leaves one vector; its elements, read back. The prefix
    is a sentence run first."""
    text = prefix + ''.join(s + " '' WRITE DISCARD .\n" for s in sentences)
    out = subprocess.run(command + ['-q'], input=text, capture_output=True, text=True, check=True).stdout
    results = []
    for block in out.split('\n-\n'):
        block = block.strip()
        if not block.startswith('('):
            continue
        values = []
        for m in ELEMENT.finditer(block.strip('()')):
            parts = [float(p) if p is not None else 0.0 for p in m.groups()]
            if any(p is not None for p in m.groups()[4:]):
                values.append(tuple(parts))
            elif m.group(3) is not None:
                values.append(tuple(parts[:4]))
            elif m.group(2) is not None:
                values.append(complex(parts[0], parts[1]))
            else:
                values.append(parts[0])
        results.append(values)
    return results


def relative(got, exact):
    exact = mpmath.mpf(exact)
    if abs(exact) > 1.7976931348623157e308:  # overflows: the infinity of its sign
        return 0.0 if math.isinf(got) and (got > 0) == (exact > 0) else math.inf
    if math.isnan(got) or math.isinf(got):
        return math.inf
    return float(abs(mpmath.mpf(got) - exact) / max(abs(exact), mpmath.mpf(TINY)))


def partwise(got, exact):
    if isinstance(exact, tuple):  # a quaternion, part by part
        got = got if isinstance(got, tuple) else (complex(got).real, complex(got).imag, 0.0, 0.0)
        return max(relative(g, e) for g, e in zip(got, exact))
    got = complex(got)
    return max(relative(got.real, mpmath.re(exact)), relative(got.imag, mpmath.im(exact)))


def normwise(got, exact):
    """The error relative to the magnitude, where a part may be far smaller."""
    got, exact = complex(got), mpmath.mpc(exact)
    if not (math.isfinite(got.real) and math.isfinite(got.imag)):
        return math.inf
    return float(abs(mpmath.mpc(got) - exact) / max(abs(exact), mpmath.mpf(TINY)))


def real_part(got, exact):
    return relative(complex(got).real, mpmath.re(exact))


def digits_for(*parts):
    """Working digits enough for the smallest part beside the largest."""
    sizes = [abs(p) for p in parts if p != 0 and math.isfinite(p)] or [1.0]
    big, small = max(sizes + [1.0]), min(sizes + [1.0])
    return 50 + int(2 * math.log10(big) - math.log10(small))


# ------------------------------------------------------------ arguments
def lg(a, b):
    return 10 ** random.uniform(a, b)


def sign():
    return random.choice((-1, 1))


def plane(n, a=-300, b=300):
    zs = [cmath.rect(lg(a, b), random.uniform(-math.pi, math.pi)) for _ in range(n)]
    return [z for z in zs if z.real != 0 and z.imag != 0]


def next_to_real_cut(n):
    beyond = [complex(sign() * (1 + lg(-16, 12)), sign() * lg(-300, -1)) for _ in range(n // 2)]
    around = [complex(sign() * (1 + sign() * lg(-16, -1)), sign() * lg(-300, -1)) for _ in range(n // 2)]
    return beyond + around


def next_to_imaginary_cut(n):
    return [complex(z.imag, z.real) for z in next_to_real_cut(n)]


def next_to_acosh_cut(n):
    return [complex(1 - lg(-16, 12), sign() * lg(-300, -1)) for _ in range(n)]


def small_parts(n):
    half = [complex(sign() * lg(-300, -10), sign() * lg(-5, 5)) for _ in range(n // 2)]
    return half + [complex(z.imag, z.real) for z in half]


def unit_circle(n):
    return [cmath.rect(1 + sign() * lg(-16, -2), random.uniform(-math.pi, math.pi)) for _ in range(n)]


def next_to_units(n):
    zs = [random.choice((1, -1, 1j, -1j)) + cmath.rect(lg(-300, -3), random.uniform(-math.pi, math.pi))
          for _ in range(n)]
    return [z for z in zs if z.real != 0 and z.imag != 0]


def small_vectors(n, a, b):
    """Quaternions whose vector parts lie from 10^a to 10^b in magnitude."""
    return [(random.uniform(-5, 5),) + tuple(sign() * lg(a, b) for _ in range(3)) for _ in range(n)]


def on_axes(n):
    values = [sign() * lg(-300, 300) for _ in range(n // 4)] + [sign() * lg(-3, 3) for _ in range(n // 4)]
    return [complex(v, 0.0) for v in values] + [complex(0.0, v) for v in values]


# ----------------------------------------------------------- the cases
INVERSES = {-7: ('atanh', mpmath.atanh, next_to_real_cut), -6: ('acosh', mpmath.acosh, next_to_acosh_cut),
            -5: ('asinh', mpmath.asinh, next_to_imaginary_cut), -3: ('atan', mpmath.atan, next_to_imaginary_cut),
            -2: ('acos', mpmath.acos, next_to_real_cut), -1: ('asin', mpmath.asin, next_to_real_cut)}


def factorial_reference(x):
    return mpmath.gamma(mpmath.mpf(complex(x).real) + 1)


def binomial_reference(pair):
    k, n = (mpmath.mpf(v) for v in pair)
    return mpmath.gamma(n + 1) / (mpmath.gamma(k + 1) * mpmath.gamma(n - k + 1))


def circular_reference(f):
    def reference(z):
        with mpmath.workdps(digits_for(z.real, z.imag)):
            value = f(mpmath.mpc(z.real, z.imag))
        if z.real == 0 or z.imag == 0:  # a cut's side is a sign rule: judge the magnitudes
            return mpmath.mpc(abs(mpmath.re(value)), abs(mpmath.im(value)))
        return value
    return reference


def on_axis_error(got, exact):
    got = complex(got)
    return partwise(complex(abs(got.real), abs(got.imag)), exact)


def power_reference(pair):
    x, e = (mpmath.mpf(v) for v in pair)
    with mpmath.workdps(80):
        m = abs(x) ** e
        return mpmath.mpc(m * mpmath.cospi(e), m * mpmath.sinpi(e))


def plain_reference(f, *arguments):
    """f of a complex argument (and more operands) at the digits its parts need."""
    def reference(z):
        z = complex(z)
        with mpmath.workdps(digits_for(z.real, z.imag)):
            return f(mpmath.mpc(z.real, z.imag), *arguments)
    return reference


def real_power_reference(pair):
    x, w = pair
    with mpmath.workdps(80):
        return mpmath.power(mpmath.mpf(x), mpmath.mpc(w.real, w.imag))


def complex_power_reference(pair):
    z, e = pair
    with mpmath.workdps(450):  # the imaginary part may be 1e-330 of the real one
        return mpmath.power(mpmath.mpc(z.real, z.imag), mpmath.mpf(e))


def quaternion_exp_reference(q, digits=80):
    with mpmath.workdps(digits):
        q0, v = mpmath.mpf(q[0]), [mpmath.mpf(p) for p in q[1:]]
        norm_v = mpmath.sqrt(sum(p * p for p in v))
        f = mpmath.exp(q0) * mpmath.sin(norm_v) / norm_v
        return (mpmath.exp(q0) * mpmath.cos(norm_v),) + tuple(p * f for p in v)


def quaternion_log_reference(q):
    with mpmath.workdps(80):
        q0, v = mpmath.mpf(q[0]), [mpmath.mpf(p) for p in q[1:]]
        norm_v = mpmath.sqrt(sum(p * p for p in v))
        f = mpmath.atan2(norm_v, q0) / norm_v
        return (mpmath.log(mpmath.sqrt(q0 * q0 + norm_v * norm_v)),) + tuple(p * f for p in v)


def dyadic(title, pairs, op, reference, error=partwise):
    return (title, pairs, vector([k for k, n in pairs]) + ' ' + vector([n for k, n in pairs]) + ' ' + op,
            reference, error)


def cases(n):
    def dyadic_step(a, b):  # multiples of 2^-20, so that n - k is exact
        return round(random.uniform(a, b) * 2 ** 20) / 2 ** 20
    unit = [random.random() for _ in range(n // 2)] + [lg(-300, 0) for _ in range(n // 2)]
    line = [random.uniform(-170, 171) for _ in range(n)]
    line = [x for x in line if x != math.floor(x)]
    tiny = [complex(x, random.uniform(-9.9e-16, 9.9e-16)) for x in unit]
    pairs = [(dyadic_step(-0.999, 0.999), dyadic_step(0, 30)) for _ in range(n // 2)]
    pairs += [(dyadic_step(-10, 10), dyadic_step(-9.99, 30)) for _ in range(n // 2)]
    pairs = [(k, m) for k, m in pairs if all(v != math.floor(v) or v >= 0 for v in (k, m, m - k))]
    out = [('FACTORIAL on (0, 1)', unit, vector(unit) + ' FACTORIAL', factorial_reference, partwise),
           ('FACTORIAL from -170 to 171', line, vector(line) + ' FACTORIAL', factorial_reference, partwise),
           ('FACTORIAL, imaginary part below #CT (real part)', tiny, vector(tiny) + ' FACTORIAL',
            factorial_reference, lambda g, e: relative(complex(g).real, e)),
           dyadic('BINOMIAL, non-integral', pairs, 'BINOMIAL', binomial_reference)]
    for code, (name, f, cut) in INVERSES.items():
        ranges = [('all of the plane', plane(n)), ('next to the cut', cut(n)), ('small parts', small_parts(n)),
                  ('unit circle', unit_circle(n)), ('next to +-1, +-i', next_to_units(n))]
        for title, zs in ranges:
            out.append(('%s (%d), %s' % (name, code, title), zs, vector(zs) + ' %d CIRCULAR' % code,
                        circular_reference(f), partwise))
        zs = on_axes(n)
        out.append(('%s (%d), on the axes (magnitudes)' % (name, code), zs, vector(zs) + ' %d CIRCULAR' % code,
                    circular_reference(f), on_axis_error))
    large = [complex(sign() * lg(-3, 3), sign() * lg(0, 300)) for _ in range(n)]
    out.append(('tan (3), large imaginary part', large, vector(large) + ' 3 CIRCULAR',
                circular_reference(mpmath.tan), partwise))
    large = [complex(z.imag, z.real) for z in large]
    out.append(('tanh (7), large real part', large, vector(large) + ' 7 CIRCULAR',
                circular_reference(mpmath.tanh), partwise))
    half = [(-random.uniform(1, 2 ** 31) * random.choice((1, 1e-3)),
             sign() * (random.randint(0, 10 ** random.randint(1, 6)) + 0.5)) for _ in range(n)]
    out.append(dyadic('POWER, negative base, half-integer exponent', half, 'POWER', power_reference))
    fractional = [(-lg(-3, 9.3), sign() * lg(-3, 2.6)) for _ in range(n)]
    fractional = [(b, e) for b, e in fractional if e != math.floor(e)]
    out.append(dyadic('POWER, negative base, fractional exponent', fractional, 'POWER', power_reference))
    return (out + overflow_cases(n) + cancellation_cases(n) + integral_power_cases(n) + noise_cases(n) +
            modulus_cases(n) + norm_cases(n) + residue_cases(n) + square_root_cases(n) + size_cases(n) +
            edge_part_cases(n) + gaussian_cases(n) + outcome_cases(n) + unit_circle_cases(n) +
            apart_cases(n) + binomial_cases(n) + next_to_one_cases(n) + circle_power_cases(n))


def overflow_cases(n):
    """Results with a part that fits beside one that overflows."""
    def small():  # an angle or a factor from 1e-320 to 3, or 0
        return 0.0 if random.random() < 0.05 else sign() * lg(-320, 0.5)
    out = []
    zs = [complex(random.uniform(709.8, 1500), small()) for _ in range(n)]
    out.append(('EXPONENTIAL, real part past 709.78', zs, vector(zs) + ' EXPONENTIAL',
                plain_reference(mpmath.exp), partwise))
    for code, name, f in ((1, 'sin', mpmath.sin), (2, 'cos', mpmath.cos)):
        zs = [complex(small(), sign() * random.uniform(710.5, 1500)) for _ in range(n)]
        out.append(('%s (%d), imaginary part past 710' % (name, code), zs, vector(zs) + ' %d CIRCULAR' % code,
                    plain_reference(f), partwise))
    for code, name, f in ((5, 'sinh', mpmath.sinh), (6, 'cosh', mpmath.cosh)):
        zs = [complex(sign() * random.uniform(710.5, 1500), small()) for _ in range(n)]
        out.append(('%s (%d), real part past 710' % (name, code), zs, vector(zs) + ' %d CIRCULAR' % code,
                    plain_reference(f), partwise))
    bases = [lg(0.1, 3) for _ in range(n)]
    pairs = [(b, complex(random.uniform(710, 1400) / math.log(b), sign() * lg(-300, -1))) for b in bases]
    out.append(dyadic('POWER, real base, complex exponent, past the overflow', pairs, 'POWER',
                      real_power_reference))
    pairs = []
    for _ in range(n):
        e = random.choice((2.0, 3.0, 2.5))
        m = lg(310 / e, 330 / e)  # |z|^e past 1e308
        pairs.append((cmath.rect(m, sign() * lg(-330, -1)), e))
    out.append(dyadic('POWER, complex base right of 0, real exponent, past the overflow', pairs, 'POWER',
                      complex_power_reference))
    pairs = []
    for _ in range(n):
        x = -lg(0.3, 3)
        e = round(random.uniform(710, 740) / math.log(-x)) + 0.5
        e += random.randint(-9, 9) * math.ulp(e)
        pairs.append((x, e))
    out.append(dyadic('POWER, negative base, next to a half-integer, past the overflow', pairs, 'POWER',
                      power_reference))
    return out


def cancellation_cases(n):
    """Results that cancel next to 1 in their plain forms."""
    out = []
    xs = [sign() * (1 - lg(-16, -1)) for _ in range(n)]
    out.append(('sqrt(1 - x^2) (0), real, next to +-1', xs, vector(xs) + ' 0 CIRCULAR',
                lambda x: mpmath.sqrt(1 - mpmath.mpf(x) ** 2), partwise))
    xs = [sign() * (1 + lg(-16, 1)) for _ in range(n)]
    out.append(('sqrt(x^2 - 1) (-4), real, next to +-1', xs, vector(xs) + ' -4 CIRCULAR',
                lambda x: mpmath.sqrt(mpmath.mpf(x) ** 2 - 1), partwise))
    zs = [complex(sign() * (1 - lg(-16, -2)), sign() * lg(-300, -20)) for _ in range(n)]
    out.append(('sqrt(1 - z^2) (0), inside next to +-1 (real part)', zs, vector(zs) + ' 0 CIRCULAR',
                plain_reference(lambda z: mpmath.sqrt(1 - z * z)), real_part))
    zs = [complex(z.imag, z.real) for z in zs]
    out.append(('sqrt(1 + z^2) (4), inside next to +-i (real part)', zs, vector(zs) + ' 4 CIRCULAR',
                plain_reference(lambda z: mpmath.sqrt(1 + z * z)), real_part))
    zs = unit_circle(n)
    out.append(('NATURALLOG, unit circle', zs, vector(zs) + ' NATURALLOG', plain_reference(mpmath.log), partwise))
    zs = [complex(1 + sign() * lg(-16, -6), sign() * lg(-300, -6)) for _ in range(n)]
    out.append(('NATURALLOG, next to 1', zs, vector(zs) + ' NATURALLOG', plain_reference(mpmath.log), partwise))
    zs = unit_circle(n)
    out.append(('LOGARITHM to the base 10, unit circle', zs, vector(zs) + ' 10 LOGARITHM',
                plain_reference(lambda z: mpmath.log(z) / mpmath.log(10)), partwise))
    qs = [(-lg(-3, 3), sign() * lg(-150, -5), sign() * lg(-150, -5), 0.0) for _ in range(n)]
    out.append(('NATURALLOG of quaternions, next to the negative axis', qs, vector(qs) + ' NATURALLOG',
                quaternion_log_reference, partwise))
    qs = []
    for _ in range(n):
        d = [random.gauss(0, 1) for _ in range(4)]
        r = (1 + sign() * lg(-16, -2)) / math.sqrt(sum(p * p for p in d))
        qs.append(tuple(p * r for p in d))
    out.append(('NATURALLOG of quaternions, unit sphere', qs, vector(qs) + ' NATURALLOG',
                quaternion_log_reference, partwise))
    return out


def integral_power_cases(n):
    """Complex bases to integral exponents, which go by products."""
    out = []
    pairs = [(z, float(random.choice((2, 3, 4, 5, 8)))) for z in plane(n, -60, 60)]
    out.append(dyadic('POWER, complex base, exponents 2 to 8, all of the plane', pairs, 'POWER',
                      complex_power_reference))
    pairs = []
    for _ in range(n):
        e = float(random.choice((-1, 1)) * random.randint(9, 1024))
        pairs.append((cmath.rect(math.exp(random.uniform(-600, 600) / abs(e)), random.uniform(-math.pi, math.pi)), e))
    out.append(dyadic('POWER, complex base, integral exponents to +-1024', pairs, 'POWER', complex_power_reference))
    out.append(dyadic('  the same, relative to the magnitude', pairs, 'POWER', complex_power_reference, normwise))
    pairs = [(complex(sign() * lg(-300, 5), sign() * lg(154.5, 300)), 2.0) for _ in range(n // 2)]
    pairs += [(complex(sign() * lg(103, 200), sign() * lg(-300, 0)), 3.0) for _ in range(n // 2)]
    out.append(dyadic('POWER, complex base, integral exponent, a part past the overflow', pairs, 'POWER',
                      complex_power_reference))
    pairs = [(-lg(-3, 3), complex(sign() * lg(-3, 0.5), sign() * lg(-3, 0.5))) for _ in range(n)]
    out.append(dyadic('POWER, negative real base, complex exponent', pairs, 'POWER', real_power_reference))
    out.append(dyadic('  the same, relative to the magnitude', pairs, 'POWER', real_power_reference, normwise))
    return out


def noise_cases(n):
    """Sines of small angles, which are no rounding noise."""
    out = []
    xs = [sign() * lg(-320, -15) for _ in range(n)]
    out.append(('sin (1), angle below 1e-15', xs, vector(xs) + ' 1 CIRCULAR', lambda x: mpmath.sin(mpmath.mpf(x)),
                partwise))
    zs = [complex(random.uniform(-700, 709), sign() * lg(-300, -15)) for _ in range(n)]
    out.append(('EXPONENTIAL, imaginary part below 1e-15', zs, vector(zs) + ' EXPONENTIAL',
                plain_reference(mpmath.exp), partwise))
    pairs = [(complex(lg(-1, 1), sign() * lg(-300, -16)), sign() * random.uniform(0.1, 2.9)) for _ in range(n)]
    out.append(dyadic('POWER, complex base next to the positive real axis, real exponent', pairs, 'POWER',
                      complex_power_reference))
    zs = [complex(sign() * lg(-100, 100), sign() * lg(-300, -100)) for _ in range(n)]
    out.append(('SQUARE, complex base next to the real axis', zs, vector(zs) + ' SQUARE',
                plain_reference(lambda z: z * z), partwise))
    qs = small_vectors(n, -300, -15)
    out.append(('EXPONENTIAL of quaternions, vector part below 1e-15', qs, vector(qs) + ' EXPONENTIAL',
                quaternion_exp_reference, partwise))
    return out


def modulus_cases(n):
    """Complex moduli whose squares leave the range of doubles."""
    out = []
    zs = plane(n // 2, -323, -154) + plane(n // 2, 154, 308)
    out.append(('SQRT, complex, next to underflow and overflow', zs, vector(zs) + ' SQRT',
                plain_reference(mpmath.sqrt), partwise))
    pairs = [(z, random.choice((0.25, -0.5, -0.75, 1.5, 0.3333333333333333))) for z in plane(n, -300, -160)]
    out.append(dyadic('POWER, complex base next to underflow, real exponent', pairs, 'POWER',
                      complex_power_reference))
    qs = small_vectors(n, -320, -160)
    out.append(('EXPONENTIAL of quaternions, vector part next to underflow', qs, vector(qs) + ' EXPONENTIAL',
                quaternion_exp_reference, partwise))
    return out


def quaternion(lo, hi):
    return tuple(sign() * lg(lo, hi) for _ in range(4))


def mpparts(x):
    return [mpmath.mpf(p) for p in (x if isinstance(x, tuple) else (x.real, x.imag))]


def norm_reference(x):
    return mpmath.sqrt(sum(p * p for p in mpparts(x)))


def direction_reference(x):
    p = mpparts(x)
    m = mpmath.sqrt(sum(c * c for c in p))
    return mpmath.mpc(p[0] / m, p[1] / m) if len(p) == 2 else tuple(c / m for c in p)


def reciprocal_reference(x):
    p = mpparts(x)
    n = sum(c * c for c in p)
    return mpmath.mpc(p[0] / n, -p[1] / n) if len(p) == 2 else tuple([p[0] / n] + [-c / n for c in p[1:]])


def quaternion_product(a, b):
    return (a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0])


def divide_reference(pair):
    left, right = pair
    if not isinstance(right, tuple):
        return mpmath.mpc(*mpparts(left)) / mpmath.mpc(*mpparts(right))
    l, r = mpparts(left) if isinstance(left, tuple) else [mpmath.mpf(left), 0, 0, 0], mpparts(right)
    n = sum(c * c for c in r)
    return tuple(c / n for c in quaternion_product(l, [r[0], -r[1], -r[2], -r[3]]))


def exact_gaussian(pair):
    """L less M times the complex floor of L / M, on the stored doubles, in
    rationals: the floor's rule decides every tie exactly."""
    a, b, g, h = (Fraction(p) for v in pair for p in complexparts(v))
    d = g * g + h * h
    x, y = (a * g + b * h) / d, (b * g - a * h) / d
    fx, fy = math.floor(x), math.floor(y)
    if (x - fx) + (y - fy) >= 1:
        if x - fx >= y - fy:
            fx += 1
        else:
            fy += 1
    return a - (g * fx - h * fy), b - (g * fy + h * fx), d


def complexparts(v):
    v = complex(v)
    return v.real, v.imag


def rational(q):
    return mpmath.mpf(q.numerator) / q.denominator


def gaussian_reference(pair):
    re, im, _ = exact_gaussian(pair)
    with mpmath.workdps(60):
        return mpmath.mpc(rational(re), rational(im))


def norm_cases(n):
    """Norms, quotients and logarithms whose squares leave the range of the doubles."""
    out = []
    wide = plane(n, -320, 308)
    out.append(('MAGNITUDE, complex, parts from 1e-320 to 1e308', wide, vector(wide) + ' MAGNITUDE',
                norm_reference, lambda g, e: relative(complex(g).real, e)))
    qs = [quaternion(-320, 307) for _ in range(n)]
    out.append(('MAGNITUDE, quaternion, parts from 1e-320 to 1e307', qs, vector(qs) + ' MAGNITUDE',
                norm_reference, lambda g, e: relative(complex(g).real, e)))
    out.append(('DIRECTION, complex, parts from 1e-320 to 1e308', wide, vector(wide) + ' DIRECTION',
                direction_reference, partwise))
    out.append(('DIRECTION, quaternion, parts from 1e-320 to 1e307', qs, vector(qs) + ' DIRECTION',
                direction_reference, partwise))
    zs = plane(n, -307, 307)
    out.append(('RECIPROCAL, complex, parts from 1e-307 to 1e307', zs, vector(zs) + ' RECIPROCAL',
                reciprocal_reference, partwise))
    qs = [quaternion(-300, 300) for _ in range(n)]
    out.append(('RECIPROCAL, quaternion, parts from 1e-300 to 1e300', qs, vector(qs) + ' RECIPROCAL',
                reciprocal_reference, partwise))
    out.append(('NATURALLOG, complex, parts from 1e-320 to 1e308', wide, vector(wide) + ' NATURALLOG',
                plain_reference(mpmath.log), partwise))
    qs = [(-lg(-3, 3),) + tuple(sign() * lg(-320, -150) for _ in range(3)) for _ in range(n)]
    out.append(('NATURALLOG of quaternions, vector part from 1e-320 to 1e-150', qs, vector(qs) + ' NATURALLOG',
                quaternion_log_reference, partwise))
    out.append(('LOGARITHM to the base 10, complex, parts from 1e-320 to 1e308', wide, vector(wide) + ' 10 LOGARITHM',
                plain_reference(lambda z: mpmath.log(z) / mpmath.log(10)), partwise))
    pairs = []
    for _ in range(n):
        e = random.uniform(-300, 300)
        d = random.uniform(-300, 300)
        d = max(min(d, e + 300), e - 300)  # the quotient fits
        pairs.append((cmath.rect(10 ** e, random.uniform(-math.pi, math.pi)),
                      cmath.rect(10 ** d, random.uniform(-math.pi, math.pi))))
    out.append(dyadic('DIVIDE, complex by complex, parts from 1e-300 to 1e300', pairs, 'DIVIDE',
                      divide_reference))
    def scaled(e):  # a quaternion of size 10^e
        return tuple(sign() * 10 ** (e + random.uniform(-5, 0)) for _ in range(4))
    pairs = []
    for _ in range(n):
        e = random.uniform(-295, 300)
        d = max(min(random.uniform(-295, 300), e + 300), e - 300)
        pairs.append((scaled(e), scaled(d)))
        pairs.append((sign() * 10 ** e, scaled(d)))
    out.append(dyadic('DIVIDE, by quaternions, parts from 1e-300 to 1e300', pairs, 'DIVIDE', divide_reference))
    pairs = []
    for _ in range(n):
        m = cmath.rect(lg(-290, 290), random.uniform(-math.pi, math.pi))
        pairs.append((m * cmath.rect(lg(0, 1), random.uniform(-math.pi, math.pi)), m))
    out.append(dyadic('RESIDUE, Gaussian, quotients up to 10, parts from 1e-290 to 1e290', pairs, 'RESIDUE',
                      gaussian_reference))
    xs = [sign() * lg(0, 308) for _ in range(n)]
    for code, f in ((4, lambda x: mpmath.sqrt(1 + mpmath.mpf(x) ** 2)), (-4, lambda x: mpmath.sqrt(mpmath.mpf(x) ** 2 - 1))):
        out.append(('sqrt(1 + x^2) (4), real, |x| to 1e308' if code == 4 else 'sqrt(x^2 - 1) (-4), real, |x| to 1e308',
                    xs, vector(xs) + ' %d CIRCULAR' % code, f, partwise))
    return out


def square_root_cases(n):
    """The square-root forms of CIRCULAR of complex numbers: a small part
    beside a large one, and parts whose squares leave the doubles."""
    out = []
    forms = ((0, lambda z: mpmath.sqrt(1 - z * z)), (4, lambda z: mpmath.sqrt(1 + z * z)),
             (-4, lambda z: (z + 1) * mpmath.sqrt((z - 1) / (z + 1))))
    small = [complex(sign() * lg(-1, 1), sign() * lg(-300, -16)) for _ in range(n)]
    large = [complex(sign() * lg(150, 307), sign() * lg(150, 307)) for _ in range(n)]
    for code, f in forms:
        for title, zs in (('imaginary part below 1e-16', small), ('parts past 1e150', large)):
            out.append(('%d CIRCULAR, complex, %s' % (code, title), zs, vector(zs) + ' %d CIRCULAR' % code,
                        plain_reference(f), partwise))
    return out


def residue_reference(pair):
    x, m = pair
    r = mpmath.mpf(math.fmod(x, m))
    return r + m if r != 0 and (r < 0) != (m < 0) else r


def residue_cases(n):
    """Residues of reals whose quotient is large, and of small quotients by
    moduli of every width, whole ones among them."""
    pairs = [(sign() * lg(0, 300), sign() * lg(-3, 3)) for _ in range(n)]
    pairs += [(sign() * lg(0, 17), sign() * lg(-3, 1)) for _ in range(n)]
    small = [(sign() * lg(-3, 6), sign() * lg(-3, 3)) for _ in range(n)]
    small += [(sign() * lg(-3, 9), float(random.choice([2, 3, 7, 360, 1000]))) for _ in range(n)]
    return [dyadic('RESIDUE, reals, quotients up to 1e303', pairs, 'RESIDUE', residue_reference),
            dyadic('RESIDUE, reals, quotients up to 1e9', small, 'RESIDUE', residue_reference)]


# ------------------------------------------- errors in units of the last place
# A part's unit in the last place is that of the double nearest it, the
# smallest subnormal for a part below the normal numbers or 0.
SUBNORMAL = mpmath.mpf(2) ** -1074


def ulp(exact):
    exact = abs(mpmath.mpf(exact))
    if exact == 0:
        return SUBNORMAL
    return max(mpmath.mpf(2) ** (mpmath.frexp(exact)[1] - 53), SUBNORMAL)


def parts_of(value, count):
    if isinstance(value, tuple):
        return [mpmath.mpf(p) for p in value] + [mpmath.mpf(0)] * (count - len(value))
    value = mpmath.mpc(value)
    return [mpmath.re(value), mpmath.im(value)] + [mpmath.mpf(0)] * (count - 2)


def ulps_off(got, exact, unit):
    if abs(exact) > 1.7976931348623157e308:  # overflows: the infinity of its sign
        return 0.0 if math.isinf(got) and (got > 0) == (exact > 0) else math.inf
    if math.isnan(got) or math.isinf(got):
        return math.inf
    return float(abs(mpmath.mpf(got) - exact) / unit)


def own_ulps(got, exact):
    """The largest error of a part in units of its own last place."""
    count = len(exact) if isinstance(exact, tuple) else 2
    return max(ulps_off(float(g), e, ulp(e)) for g, e in zip(parts_of(got, count), parts_of(exact, count)))


def largest_ulps(got, exact):
    """The largest error of a part in units of the last place of the largest part."""
    count = len(exact) if isinstance(exact, tuple) else 2
    exact = parts_of(exact, count)
    unit = ulp(max(abs(e) for e in exact))
    return max(ulps_off(float(g), e, unit) for g, e in zip(parts_of(got, count), exact))


def power_reference_at(z, w):
    """z^w at the digits the size of w log z needs."""
    w = mpmath.mpc(w)
    with mpmath.workdps(63 + int(math.log10(1 + float(abs(w))))):
        return mpmath.power(mpmath.mpc(z), w)


def modulus_for(e):
    """A modulus whose power to the exponent e lies from e^-700 to e^700."""
    return math.exp(max(min(random.uniform(-700, 700) / abs(e), 700), -700))


def size_cases(n):
    """Powers and exponentials whose logarithm or angle is multiplied by a
    large exponent or angle, measured in ulps: of the largest part, and of
    each part of its own."""
    out = []
    def both(title, pairs, op, reference):
        out.append(dyadic(title + ' (ulps of the largest part)', pairs, op, reference, largest_ulps))
        out.append(dyadic('  the same, each part in ulps of its own', pairs, op, reference, own_ulps))
    def turn():
        return random.uniform(-math.pi, math.pi)
    pairs = []
    for _ in range(n):
        e = float(sign() * random.randint(1025, 10 ** random.randint(4, 12)))
        pairs.append((cmath.rect(modulus_for(e), turn()), e))
    both('POWER, complex base, integral exponents past 1024', pairs, 'POWER', lambda p: power_reference_at(*p))
    pairs = []
    for _ in range(n):
        e = sign() * lg(-1, 3.5)
        pairs.append((cmath.rect(modulus_for(e), turn()), e))
    both('POWER, complex base, real exponents to 3000', pairs, 'POWER', lambda p: power_reference_at(*p))
    pairs = []
    for _ in range(n):
        e = sign() * lg(3.5, 12)
        pairs.append((cmath.rect(modulus_for(e), turn()), e))
    both('POWER, complex base, real exponents to 1e12', pairs, 'POWER', lambda p: power_reference_at(*p))
    pairs = []
    for _ in range(n):
        e = sign() * lg(0, 300)
        r = modulus_for(e)
        pairs.append((random.choice((complex(r, 0), complex(-r, 0), complex(0, r), complex(0, -r))), e))
    both('POWER, complex base on an axis, real exponents to 1e300', pairs, 'POWER',
         lambda p: power_reference_at(*p))
    pairs = [(z, random.choice((0.3333333333333333, 1.5, 2.5, -0.75))) for z in plane(n, -100, 100)]
    both('POWER, complex base, exponents 1/3, 1.5, 2.5, -0.75', pairs, 'POWER', lambda p: power_reference_at(*p))
    pairs = []
    for _ in range(n):
        z = cmath.rect(lg(-5, 5), turn())
        v = sign() * lg(-3, 3)
        logarithm, theta = math.log(abs(z)), cmath.phase(z)
        if abs(logarithm) < 1e-3:
            continue
        pairs.append((z, complex((random.uniform(-700, 700) + v * theta) / logarithm, v)))
    both('POWER, complex base, complex exponents', pairs, 'POWER', lambda p: power_reference_at(*p))
    pairs = []
    for _ in range(n):
        x = lg(-3, 3)
        if abs(math.log(x)) < 1e-3:
            continue
        pairs.append((x, complex(random.uniform(-700, 700) / math.log(x), sign() * lg(-3, 5))))
    both('POWER, real base, complex exponents', pairs, 'POWER', lambda p: power_reference_at(*p))
    for word, base in (('POW2', 2.0), ('POWE', 2.718281828459045), ('POW10', 10.0)):
        ws = [complex(random.uniform(-700, 700) / math.log(base), sign() * lg(-3, 6)) for _ in range(n)]
        out.append(('%s, complex exponents (ulps of the largest part)' % word, ws, vector(ws) + ' ' + word,
                    lambda w, base=base: power_reference_at(base, w), largest_ulps))
    for kind, count in (('quaternions', 3), ('octonions', 7)):
        qs = [(random.uniform(-700, 700),) + tuple(sign() * lg(-3, 4) for _ in range(count)) for _ in range(n)]
        out.append(('EXPONENTIAL of %s, vector parts to 1e4 (ulps of the largest part)' % kind, qs,
                    vector(qs) + ' EXPONENTIAL', quaternion_exp_reference, largest_ulps))
    out.extend(turned_cases(n))
    return out


def wide_exp_reference(q):
    """e^q for a vector part as large as the doubles: the angle to 400 digits."""
    return quaternion_exp_reference(q, 400)


def turned_cases(n):
    """Angles past 2^40 radians, reduced from the base's logarithm and angle
    or from the exact squares: imaginary exponents to 1e308 of POW2, POWE,
    POW10 and real bases, complex bases next to the unit circle to real
    exponents to 1e300 (whose magnitude stays finite), and hypercomplex
    exponentials of vector parts to 1e300; in ulps of the largest part."""
    out = []
    for word, base in (('POW2', 2.0), ('POWE', 2.718281828459045), ('POW10', 10.0)):
        ws = [complex(random.uniform(-700, 700) / math.log(base), sign() * lg(12, 308)) for _ in range(n)]
        out.append(('%s, imaginary parts from 1e12 to 1e308 (ulps of the largest part)' % word, ws,
                    vector(ws) + ' ' + word, lambda w, base=base: power_reference_at(base, w), largest_ulps))
    pairs = []
    for _ in range(n):
        x = lg(-3, 3)
        pairs.append((x, complex(random.uniform(-700, 700) / math.log(x), sign() * lg(12, 308))))
    out.append(dyadic('POWER, real base, imaginary parts from 1e12 to 1e308 (ulps of the largest part)', pairs,
                      'POWER', lambda p: power_reference_at(*p), largest_ulps))
    pairs = []
    for _ in range(n):
        e = lg(12, 300)
        pairs.append((complex(random.choice((1.0, -1.0)), sign() * math.sqrt(random.uniform(1, 1400) / e)), e))
    out.append(dyadic('POWER, complex base next to the unit circle, real exponents from 1e12 to 1e300 '
                      '(ulps of the largest part)', pairs, 'POWER', lambda p: power_reference_at(*p), largest_ulps))
    for kind, count in (('quaternions', 3), ('octonions', 7)):
        qs = [(random.uniform(-700, 700),) + tuple(sign() * lg(12, 300) for _ in range(count)) for _ in range(n)]
        out.append(('EXPONENTIAL of %s, vector parts from 1e12 to 1e300 (ulps of the largest part)' % kind, qs,
                    vector(qs) + ' EXPONENTIAL', wide_exp_reference, largest_ulps))
    return out


# ------------------------------------------ results 0, infinite and finite
DOUBLEMAX = mpmath.mpf(1.7976931348623157e308)


def range_ulps(got, exact):
    """The largest error of a part in units of the last place of the largest
    part, or of the largest double where that part overflows: a part that
    overflows must be the infinity of its sign, a part below the subnormals
    0, and none NaN."""
    count = len(exact) if isinstance(exact, tuple) else 2
    exact = parts_of(exact, count)
    unit = ulp(min(max(abs(e) for e in exact), DOUBLEMAX))
    return max(ulps_off(float(g), e, unit) for g, e in zip(parts_of(got, count), exact))


def wide_reference(z, w, apart=0):
    """z^w to the digits the angle needs: the size of w log z, and the
    decimal orders between the parts of z where one is far below the other."""
    w = mpmath.mpc(w)
    with mpmath.workdps(63 + int(math.log10(1 + float(abs(w.real) + abs(w.imag)))) + int(apart)):
        return mpmath.power(mpmath.mpc(z), w)


def exponent_size():
    """The real part of the logarithm of a result, t: half from -1500 to
    1500, where the doubles end on both sides, half of any size up to 1e300."""
    return random.uniform(-1500, 1500) if random.random() < 0.5 else sign() * lg(3, 300)


def outcome_cases(n):
    """Results whose magnitude e^t is 0, infinite or finite, t from -1e300
    to 1e300, for every word that raises to a power: POWER of real and
    complex bases to real and complex exponents, ROOT, POW2, POWE, POW10
    and EXPONENTIAL; no NaN, every infinity of its sign, the finite parts in
    ulps of the largest part (of the largest double beside an infinite one)."""
    out = []
    def add(title, pairs, op, reference=lambda p: wide_reference(*p)):
        pairs = [p for p in pairs if all(math.isfinite(v) for x in p for v in complexparts(x))]
        out.append(dyadic(title + ', results 0, infinite and finite', pairs, op, reference, range_ulps))
    def imaginary():
        return sign() * lg(-3, 308)
    def turn():
        return random.uniform(-math.pi, math.pi)
    pairs = []
    for _ in range(n):
        x = lg(-300, 300) * random.choice((1, 1, -1))
        e = exponent_size() / math.log(abs(x))
        pairs.append((x, e if x > 0 or random.random() < 0.8 else float(round(e))))
    add('POWER, real base, real exponent', pairs, 'POWER')
    pairs = []
    for _ in range(n):
        x = lg(-300, 300)
        pairs.append((x, complex(exponent_size() / math.log(x), imaginary())))
    add('POWER, real base, complex exponent', pairs, 'POWER')
    pairs = []
    for _ in range(n):
        r = lg(-300, 300)
        e = exponent_size() / math.log(r)
        pairs.append((cmath.rect(r, turn()), e if random.random() < 0.8 else float(round(e))))
    add('POWER, complex base, real exponent', pairs, 'POWER')
    pairs = []
    for _ in range(n):
        z = cmath.rect(lg(-300, 300), turn())
        v = imaginary() if random.random() < 0.5 else sign() * lg(-3, 3)
        u = (exponent_size() + v * cmath.phase(z)) / math.log(abs(z))
        pairs.append((z, complex(u, v)))
    add('POWER, complex base, complex exponent', pairs, 'POWER')
    pairs = []
    for _ in range(n):
        z = lg(-300, 300) * random.choice((1, cmath.rect(1, turn())))
        pairs.append((z, math.log(abs(z)) / exponent_size()))
    add('ROOT, real and complex bases', pairs, 'ROOT', lambda p: wide_reference(p[0], 1 / p[1]))
    for word, base in (('POW2', 2.0), ('POWE', 2.718281828459045), ('POW10', 10.0)):
        ws = [exponent_size() / math.log(base) for _ in range(n)]
        ws = [w if random.random() < 0.2 else complex(w, imaginary()) for w in ws]
        ws = [w for w in ws if math.isfinite(complex(w).real)]
        out.append(('%s, results 0, infinite and finite' % word, ws, vector(ws) + ' ' + word,
                    lambda w, base=base: wide_reference(base, w), range_ulps))
    zs = [complex(exponent_size(), imaginary()) for _ in range(n)]
    out.append(('EXPONENTIAL, complex, results 0, infinite and finite', zs, vector(zs) + ' EXPONENTIAL',
                plain_reference(mpmath.exp), range_ulps))
    for kind, count in (('quaternions', 3), ('octonions', 7)):
        qs = [(random.uniform(-12000, 12000),) + tuple(sign() * lg(-3, 300) for _ in range(count)) for _ in range(n)]
        out.append(('EXPONENTIAL of %s, results 0, infinite and finite' % kind, qs, vector(qs) + ' EXPONENTIAL',
                    wide_exp_reference, range_ulps))
    return out


def unit_circle_cases(n):
    """Complex bases within 1e-8 of the unit circle to exponents that are
    not integers, in ulps of the largest part, and next to 1 with a small
    imaginary part, whose power's small part is measured in ulps of its
    own; quaternion and octonion logarithms within 1e-10 of |q| = 1, each
    part in ulps of its own."""
    out = []
    def near():
        return 1 + sign() * lg(-16, -8)
    def exponent(complexed):
        if complexed:
            return complex(sign() * lg(-1, 8), sign() * lg(-1, 2) if random.random() < 0.5 else sign() * lg(-1, 100))
        e = sign() * lg(-1, 12)
        return e if e != math.floor(e) else e + 0.5
    for complexed, kind in ((False, 'real'), (True, 'complex')):
        pairs = [(cmath.rect(near(), random.uniform(-math.pi, math.pi)), exponent(complexed)) for _ in range(n)]
        out.append(dyadic('POWER, complex base next to the unit circle, %s exponents (ulps of the largest part)'
                          % kind, pairs, 'POWER', lambda p: wide_reference(*p), range_ulps))
        pairs = [(complex(near(), sign() * lg(-300, -8)), exponent(complexed)) for _ in range(n)]
        out.append(dyadic('POWER, base next to 1, %s exponents (own ulps)' % kind, pairs, 'POWER',
                          lambda p: wide_reference(*p), own_ulps))
    for kind, count in (('quaternions', 4), ('octonions', 8)):
        qs = []
        for _ in range(n):
            d = [random.gauss(0, 1) * random.choice((1, 1e-4, 1e-9)) for _ in range(count)]
            r = (1 + sign() * lg(-16, -10)) / math.sqrt(sum(p * p for p in d))
            qs.append(tuple(p * r for p in d))
        out.append(('NATURALLOG of %s within 1e-10 of |q| = 1 (own ulps)' % kind, qs, vector(qs) + ' NATURALLOG',
                    quaternion_log_reference, own_ulps))
    return out


def apart_cases(n):
    """Complex bases whose parts are 2^1000 and more apart, right and left
    of the origin, above and below it, to real and complex exponents of any
    size; results 0, infinite and finite."""
    def base():
        large = lg(-300, 300)
        small = max(large * 10 ** -random.uniform(301.03, 640), 5e-324)
        a, b = sign() * large, sign() * small
        return (complex(a, b) if random.random() < 0.5 else complex(b, a)), math.log10(large) - math.log10(small)
    pairs, ratios = [], {}
    for _ in range(n):
        z, ratio = base()
        r = abs(z)
        kind = random.random()
        if kind < 0.4:
            e = sign() * lg(-1, 300)
            e = e if random.random() < 0.7 else float(round(e)) + random.choice((0, 0.5))
        elif kind < 0.7:
            e = exponent_size() / math.log(r)
        else:
            e = complex(exponent_size() / math.log(r), sign() * lg(-3, 300))
        if math.isfinite(complex(e).real):
            pairs.append((z, e))
            ratios[(z, e)] = ratio
    return [dyadic('POWER, complex base, parts 2^1000 and more apart', pairs, 'POWER',
                   lambda p: wide_reference(p[0], p[1], ratios[p]), range_ulps)]


def binomial_exact(pair):
    """The integral binomial of the rule, exactly: C(n, k) for n >= 0, and
    (-1)^k C(k - n - 1, k), (-1)^(n - k) C(-k - 1, -n - 1) for n < 0; its
    size alone where it passes 1e1000."""
    k, n = (int(v) for v in pair)
    if n >= 0:
        top, low, sign = n, k, 1
        if not 0 <= k <= n:
            return mpmath.mpf(0)
    elif k >= 0:
        top, low, sign = k - n - 1, k, (-1) ** k
    elif k <= n:
        top, low, sign = -k - 1, -n - 1, (-1) ** (n - k)
    else:
        return mpmath.mpf(0)
    low = min(low, top - low)
    if low > 2000:
        return sign * mpmath.mpf(10) ** 1000
    return sign * mpmath.mpf(math.comb(top, low))


def binomial_cases(n):
    """Integral binomials next to the doubles' last whole digit: a negative
    upper index beside lower ones from 2^50 to 2^70 and to 1e300, both
    indices negative, the lower one from -2^70 to -2^50, and an upper index
    past 2^50 beside a lower one next to either end; in ulps."""
    def whole(a, b):
        return float(random.randint(2 ** a, 2 ** b))
    def near():
        return float(random.choice((random.randint(0, 40), random.randint(0, 1200))))
    negative = [(whole(50, 70), -1.0 - near()) for _ in range(n)]
    negative += [(sign() * lg(16, 300) // 1 if random.random() < 0.5 else whole(50, 70), -float(random.randint(1, 3)))
                 for _ in range(n // 2)]
    negative = [(abs(k), m) for k, m in negative] + [(near(), -whole(50, 70)) for _ in range(n // 2)]
    both = [(-whole(50, 70), -1.0 - near()) for _ in range(n)]
    both += [(k - near() - 1, k) for k in (-whole(50, 70) for _ in range(n // 2))]
    upper = []
    for _ in range(n):
        top = whole(50, 70)
        upper.append((near(), top) if random.random() < 0.5 else (top - near(), top))
    return [dyadic('BINOMIAL, negative upper index, lower one past 2^50 (ulps)', negative, 'BINOMIAL',
                   binomial_exact, own_ulps),
            dyadic('BINOMIAL, both indices negative, lower one past 2^50 (ulps)', both, 'BINOMIAL',
                   binomial_exact, own_ulps),
            dyadic('BINOMIAL, upper index past 2^50 (ulps)', upper, 'BINOMIAL', binomial_exact, own_ulps)]


def next_to_one(count, position):
    """A value of count parts whose part at position lies next to +-1 and
    whose squares less 1 lie from 1e-26 to 1e-20, of either sign, or are
    exactly the smallest the parts leave."""
    with mpmath.workdps(60):
        large = 1 - random.randint(1000, 30000) * 2.0 ** -53
        rest = 1 - mpmath.mpf(large) ** 2 + (sign() * lg(-26, -20) if random.random() < 0.9 else 0)
        small = [random.uniform(0.1, 1) for _ in range(count - 1)]
        scale = mpmath.sqrt(rest / sum(mpmath.mpf(p) ** 2 for p in small))
        small = [float(p * scale) for p in small]
        small[-1] = float(mpmath.sqrt(rest - sum(mpmath.mpf(p) ** 2 for p in small[:-1])))
    parts = [sign() * p for p in small]
    parts.insert(position, sign() * large)
    return complex(*parts) if count == 2 else tuple(parts)


def next_to_one_cases(n):
    """NATURALLOG of complex numbers, quaternions and octonions whose squares
    less 1 lie from 1e-26 to 1e-20, the part next to 1 in every position;
    each part in ulps of its own."""
    out = []
    for kind, count in (('complex numbers', 2), ('quaternions', 4), ('octonions', 8)):
        values = [next_to_one(count, position) for position in range(count) for _ in range(n // count + 1)]
        reference = plain_reference(mpmath.log) if count == 2 else quaternion_log_reference
        out.append(('NATURALLOG of %s, |q|^2 - 1 from 1e-26 to 1e-20 (own ulps)' % kind, values,
                    vector(values) + ' NATURALLOG', reference, own_ulps))
    return out


def circle_power_cases(n):
    """POWER of complex bases within 1e-10 of the unit circle, and next to 1,
    to complex exponents with |w| at most 1/2 and past it; bases +-1 + bi
    and bi +- 1 with b from 1e-320 to 1e-20, whose ln|z| lies below the
    doubles or beside pi, to exponents whose v ln|z| the doubles hold; and
    negative bases -1 + bi to exponents whose powers are infinite, each
    part finite or the infinity of its sign; and bases away from the circle
    to exponents within the plain size whose angle's terms u arg z and
    v ln|z| cancel by 2 to 2^10. Each part in ulps of its own."""
    def exponent(past):
        if past:
            return complex(sign() * lg(-0.3, 1.5), sign() * lg(-0.3, 1.5))
        u, v = sign() * lg(-6, 0), sign() * lg(-6, 0)
        share = random.uniform(0.05, 0.5) / (abs(u) + abs(v))
        return complex(u * share, v * share)
    def near():
        return 1 + sign() * lg(-16, -10)
    out = []
    for past, side in ((False, 'at most 1/2'), (True, 'past 1/2')):
        pairs = [(cmath.rect(near(), random.uniform(-math.pi, math.pi)), exponent(past)) for _ in range(n)]
        out.append(dyadic('POWER, base within 1e-10 of the unit circle, |w| %s (own ulps)' % side, pairs, 'POWER',
                          lambda p: wide_reference(*p), own_ulps))
        pairs = [(complex(near(), sign() * lg(-12, -6)), exponent(past)) for _ in range(n)]
        out.append(dyadic('POWER, base next to 1, |w| %s (own ulps)' % side, pairs, 'POWER',
                          lambda p: wide_reference(*p), own_ulps))
    def real():  # a fraction, or a whole or half-integral exponent, whose turns are exact
        return random.choice((sign() * lg(-3, 1), float(random.randint(-8, 8)) / 2))
    pairs, apart = [], {}
    for _ in range(n):
        b = sign() * lg(-320, -20)
        if random.random() < 0.5:  # arg z = b: v ln|z| = v b^2 / 2 where v b is up to 631
            b = math.copysign(max(abs(b), 1e-300), b)
            z, v = complex(1.0, b), sign() * lg(-1, 2.8) / abs(b)
        else:  # arg z next to pi or +-pi/2
            z, v = random.choice((complex(-1.0, b), complex(b, 1.0), complex(b, -1.0))), sign() * lg(-3, 2.3)
        pairs.append((z, complex(real(), v)))
        apart[pairs[-1]] = -2 * math.log10(abs(b))
    out.append(dyadic('POWER, bases +-1 + bi and b +- i, b from 1e-320 to 1e-20 (own ulps)', pairs, 'POWER',
                      lambda p: wide_reference(p[0], p[1], apart[p]), own_ulps))
    pairs = []
    for _ in range(n):
        b = sign() * lg(-320, -20)
        w = complex(real(), -math.copysign(lg(2.36, 3.5), b))  # e^t past the largest double
        pairs.append((complex(-1.0, b), w))
        apart[(complex(-1.0, b), w)] = -2 * math.log10(abs(b))
    out.append(dyadic('POWER, bases -1 + bi to infinite powers (own ulps)', pairs, 'POWER',
                      lambda p: wide_reference(p[0], p[1], apart[p]), own_ulps))
    pairs = []
    for _ in range(n):
        z = cmath.rect(10 ** random.choice((random.uniform(-1.3, -0.2), random.uniform(0.2, 1.3))),
                       random.uniform(-math.pi, math.pi))
        logarithm, theta = math.log(abs(z)), cmath.phase(z)
        share = 2 / (2 ** random.uniform(1, 10) + 1)  # (|p| + |q|) / |p + q| for p = -q (1 - share)
        u = sign() * random.uniform(0.1, 1)
        v = -u * theta * (1 - share) / logarithm
        size = (abs(u) + abs(v)) * (abs(logarithm) + abs(theta)) / random.uniform(0.1, 1)
        pairs.append((z, complex(u / size, v / size)))
    out.append(dyadic("POWER, bases away from the unit circle, the angle's terms cancelling (own ulps)", pairs,
                      'POWER', lambda p: wide_reference(*p), own_ulps))
    return out


def edge_part_cases(n):
    """Parts that fit beside a small or an overflowing one, in ulps of their
    own (the smallest subnormal below the normal numbers)."""
    out = []
    small = [complex(sign() * lg(-320, -8), sign() * lg(-3, 3)) for _ in range(n)]
    forms = ((-4, lambda z: (z + 1) * mpmath.sqrt((z - 1) / (z + 1))), (0, lambda z: mpmath.sqrt(1 - z * z)),
             (4, lambda z: mpmath.sqrt(1 + z * z)))
    for code, f in forms:
        out.append(('%d CIRCULAR, complex, real part below 1e-8 (own ulps)' % code, small,
                    vector(small) + ' %d CIRCULAR' % code, plain_reference(f), own_ulps))
    huge = [complex(sign() * lg(305, 308.25), sign() * lg(305, 308.25)) for _ in range(n)]
    for code, (name, f, _) in INVERSES.items():
        out.append(('%s (%d), complex, parts past 1e305 (own ulps)' % (name, code), huge,
                    vector(huge) + ' %d CIRCULAR' % code, circular_reference(f), own_ulps))
    for kind, count in (('quaternions', 3), ('octonions', 7)):
        qs = [(sign() * lg(-320, 3),) + tuple(sign() * lg(-323, -308) for _ in range(count)) for _ in range(n)]
        out.append(('NATURALLOG of %s, vector part below the normals (own ulps)' % kind, qs,
                    vector(qs) + ' NATURALLOG', quaternion_log_reference, own_ulps))
        out.append(('EXPONENTIAL of %s, vector part below the normals (own ulps)' % kind, qs,
                    vector(qs) + ' EXPONENTIAL', quaternion_exp_reference, own_ulps))
    pairs = [(complex(lg(0, 3), sign() * lg(-323, -308)), sign() * lg(-1, 2)) for _ in range(n)]
    out.append(dyadic('POWER, complex base, angle below the normals (own ulps)', pairs, 'POWER',
                      lambda p: power_reference_at(*p), own_ulps))
    return out


def gaussian_in_ulps(own):
    """The error of a Gaussian residue in units of the last place of |M|,
    or of each part's own."""
    def error(got, exact):
        value, modulus = exact
        if own:
            return own_ulps(got, value)
        got = complex(got)
        if not (math.isfinite(got.real) and math.isfinite(got.imag)):
            return math.inf
        return float(max(abs(mpmath.mpf(got.real) - mpmath.re(value)), abs(mpmath.mpf(got.imag) - mpmath.im(value))) /
                     ulp(modulus))
    return error


def gaussian_with_modulus(pair):
    re, im, d = exact_gaussian(pair)
    with mpmath.workdps(60):
        return mpmath.mpc(rational(re), rational(im)), mpmath.sqrt(rational(d))


def gaussian_cases(n):
    """Gaussian residues measured in ulps of |M|, and of each part's own:
    quotients below 2^53 over the whole plane, fractions on the boundaries
    of the complex floor's rule, quotients past 2^53, and the real sides."""
    def turn():
        return cmath.rect(1, random.uniform(-math.pi, math.pi))
    below, edges, past, sides = [], [], [], []
    for _ in range(n):
        m = lg(-300, 300) * turn()
        below.append((m * lg(-3, 15.9) * turn(), m))
        k = complex(random.randint(-10 ** 6, 10 ** 6), random.randint(-10 ** 6, 10 ** 6))
        edge = random.choice((0, 0.5, 0.5 + 0.5j, 0.5j, 0.25 + 0.75j, 0.3 + 0.7j, 0.1 + 0.9j, 1e-300))
        edges.append((m * (k + edge), m))
        past.append((lg(-300, 308) * turn(), m))
        x = sign() * lg(-5, 10)
        sides.append((complex(x * turn()), sign() * lg(-5, 5)))
        sides.append((x, lg(-5, 5) * turn()))
    for _ in range(n // 2):
        g = complex(random.randint(-40, 40), random.randint(-40, 40)) or 1
        edges.append((complex(random.randint(-10 ** 6, 10 ** 6), random.randint(-10 ** 6, 10 ** 6)), g))
        edges.append((complex(round(random.uniform(-1e4, 1e4), 3), round(random.uniform(-1e4, 1e4), 3)),
                      complex(round(random.uniform(-9, 9), 1), round(random.uniform(-9, 9), 1)) or 0.1))
    def finite(pairs):
        return [(l, m) for l, m in pairs if all(map(math.isfinite, complexparts(l) + complexparts(m)))]
    out = []
    below, edges, past = finite(below), finite(edges), finite(past)
    for title, pairs in (('quotients below 2^53', below), ('fractions on the floor rule\'s boundaries', edges),
                         ('quotients past 2^53', past), ('a real side', sides)):
        out.append(dyadic('RESIDUE, Gaussian, %s (ulps of |M|)' % title, pairs, 'RESIDUE', gaussian_with_modulus,
                          gaussian_in_ulps(False)))
        out.append(dyadic('  the same, each part in ulps of its own', pairs, 'RESIDUE', gaussian_with_modulus,
                          gaussian_in_ulps(True)))
    return out


def gaussian_inside(command):
    """Gaussian residues whose magnitude passes that of the modulus by more
    than its rounding, among quotients to 1e600."""
    pairs = [(lg(-300, 308) * cmath.rect(1, random.uniform(-math.pi, math.pi)),
              lg(-300, 300) * cmath.rect(1, random.uniform(-math.pi, math.pi))) for _ in range(5000)]
    got = run(command, [vector([l for l, m in pairs]) + ' ' + vector([m for l, m in pairs]) + ' RESIDUE'])[0]
    outside = sum(1 for (l, m), r in zip(pairs, got) if not abs(complex(r)) <= abs(m) * (1 + 2 ** -51))
    print('%-56s %5d of %d' % ('RESIDUE, Gaussian, outside the modulus', outside, len(pairs)))


def exact_magnitude(v):
    """The signed magnitude as its sign and the exact sum of the squares of
    the parts; an infinite part as the largest."""
    parts = list(v) if isinstance(v, tuple) else list(complexparts(v)) if isinstance(v, complex) else [v]
    first = next((p for p in parts if p != 0), 0)
    if any(math.isinf(p) for p in parts):
        return (1 if first > 0 else -1), math.inf
    return (1 if first > 0 else -1 if first < 0 else 0), sum(Fraction(p) ** 2 for p in parts)


def magnitude_order(a, b):
    """-1, 0 or 1 as the exact signed magnitude of a is below, at or above b's."""
    (sa, qa), (sb, qb) = exact_magnitude(a), exact_magnitude(b)
    if sa != sb:
        return -1 if sa < sb else 1
    return sa * ((qa > qb) - (qa < qb))


def magnitude_orders(command, scale=1e308, where='past the largest double'):
    """LESS, GREATER, EQUIVALENT (no tolerance) and MAXIMUM of magnitudes
    against the exact magnitudes, parts of size `scale` and near-ties among
    them (parts reversed, negated, one moved by an ulp): how many disagree."""
    def big(count):
        return tuple(sign() * random.uniform(0.2, 1.7976931348623157) * scale for _ in range(count))
    def value(parts):  # a real, a complex, a quaternion or an octonion
        return parts[0] if len(parts) == 1 else complex(*parts) if len(parts) == 2 else tuple(parts)
    pairs = []
    for _ in range(1000):
        for count in (2, 4, 8):
            a = big(count)
            b = random.choice((big(count), tuple(reversed(a)), tuple(-p for p in a),
                               a[:-1] + (math.nextafter(a[-1], 0),), (random.uniform(1, 1.8) * scale,)))
            pairs.append((value(a), value(b)))
    words = (('LESS', lambda o: o < 0), ('GREATER', lambda o: o > 0), ('EQUIVALENT', lambda o: o == 0))
    for word, relation in words:
        got = run(command, ['0 @#CT SET ' + vector([a for a, b in pairs]) + ' ' + vector([b for a, b in pairs]) + ' ' +
                            word + ' 0 +'])[0]
        wrong = sum(1 for (a, b), g in zip(pairs, got) if bool(complex(g).real) != relation(magnitude_order(a, b)))
        print('%-56s %5d of %d disagree' % ('%s of magnitudes %s' % (word, where), wrong, len(pairs)))
    plain = [(a, b) for a, b in pairs if isinstance(a, complex) and not isinstance(b, tuple)]
    got = run(command, [vector([a for a, b in plain]) + ' ' + vector([b for a, b in plain]) + ' MAXIMUM'])[0]
    wrong = sum(1 for (a, b), g in zip(plain, got) if complex(g) != (a if magnitude_order(a, b) > 0 else complex(b)))
    print('%-56s %5d of %d disagree' % ('MAXIMUM of complex magnitudes %s' % where, wrong, len(plain)))


def transcript_references():
    """The wanted values of tests/transcripts/power/turned.in, from mpmath at
    1400 bits: printed as the vectors the transcript holds."""
    mpmath.mp.prec, saved = 1400, mpmath.mp.prec
    def power(b, w):
        r = mpmath.power(mpmath.mpc(b), mpmath.mpc(w))
        return complex(float(r.real), float(r.imag))
    def qexp(q):
        r = quaternion_exp_reference(q, 420)
        return tuple(float(p) for p in r) + (0.0,) * (len(q) - len(r))
    pow10 = [1e308j, 1e20j, -1e200j, complex(1, 1e300), complex(-300, 1e100), 4.5e15j, 1e12j]
    pow2 = [1e308j, -1.7e308j, complex(10, 1e250), 1e17j]
    powe = [1e308j, 1e100j, 3e16j, complex(1, 1e200)]
    bases = [2.0, 10.0, 3.0, 0.5, 1.0000001, complex(1, 1e-300), complex(1, 1e-200), complex(0.6, 0.8),
             complex(2, 1e-300), complex(1, -1e-250)]
    exponents = [1e300j, -1e200j, 1e50j, complex(1, 1e150), 1e200j, 1e305, 1e250, 1e17, 1e300j, 1e280]
    quaternions = [(0.0, 1e17, 1.0, 1.0), (0.0, 1e300, 1e300, 1e300), (1.0, 1.7e308, 1.7e308, 0.0),
                   (0.5, 1e200, -3e199, 7e150), (0.0, 3e16, 4e16, 0.0)]
    octonions = [(0.0, 1e20, 0.0, 0.0, 0.0, 0.0, 0.0, 1e20), (-1.0, 1e300, 1.0, 0.0, 0.0, 0.0, 0.0, 1e-300)]
    for word, base, ws in (('POW10', 10.0, pow10), ('POW2', 2.0, pow2), ('POWE', 2.718281828459045, powe)):
        print(word, vector(ws), vector([power(base, w) for w in ws]))
    print('POWER', vector(bases), vector(exponents), vector([power(b, w) for b, w in zip(bases, exponents)]))
    for values in (quaternions, octonions):
        print('EXPONENTIAL', vector(values), vector([qexp(q) for q in values]))
    mpmath.mp.prec = saved


# The cases of tests/transcripts/power/limits.in: POWER of complex and real
# bases to real and complex exponents, ROOT, POW2, POWE, POW10 and
# EXPONENTIAL whose results are 0 or infinite, the signs of the infinities
# from the reduced angle; and finite powers of bases next to the unit
# circle, of bases with parts far apart, and hypercomplex logarithms next to
# |q| = 1.
LIMITS = (
    ('POWER', [2 + 1j, 1 + 1j, -1 + 1j, 0.5 + 0.5j, 0.5 - 0.5j, -2 - 1j, 3 + 4j, 1e300 + 1e-300j, -1e300 + 1e-300j,
               1e-300 + 1e300j, 1e-300 - 1e300j, -1e300 - 1e-300j],
     [-1e200, 1e300, -1e300, 1e25, -3000.5, 1e20, -1e18, 1e300, 2000.0, 2000.0, 2002.0, 3.5]),
    ('POWER', [2.0, 10.0, 0.5, 3.0, 2.718281828459045, 1e-300],
     [-1e300 + 1e20j, 1e300 + 1e20j, 1e300 - 1e200j, 1e25 + 1.0j, -1e300 + 1e300j, -1e40 + 1e-300j]),
    ('POWER', [2 + 1j, 2 + 1j, 1 + 1j, 1e-300 + 1j, -3 + 4j, 1e300 + 1e-300j],
     [1e30j, -1e40j, 1e300 + 1e300j, 1e300 + 1e300j, 1e20 - 1e25j, 1e300 + 1e-300j]),
    ('ROOT', [2 + 1j, 1e300 + 1e300j, -1.5 + 1e-300j, 0.5, 3.0],
     [1e-300, -1e-300, 1e-20, -1e-25, 1e-22]),
    ('POW2', [-1e30 + 1j, 1e30 + 1j, 1e300 + 1e300j, -1e300 - 1e300j, 1e20 + 1e300j, 1e20 - 1e300j]),
    ('POWE', [-1e300 + 1e20j, 1e300 + 1e300j, 1e300 - 1e20j, -1e20 + 1e300j, 1e25 + 3.0j, 1e25 - 1e100j]),
    ('POW10', [-1e300 + 1j, 1e300 + 1e20j, 1e30 + 1e40j, 1e30 - 1e40j, 1e18 + 0.5j, -1e18 + 1e308j]),
    ('POWER', [2 + 1j], [2147483647]),
    ('POWER', [2], [-1e300 + 1j]),
    ('EXPONENTIAL', [1e300 + 1e20j, -1e300 + 1j, 1e4 + 1e300j, 1e4 - 1e20j, -1e4 + 1e300j]),
    ('EXPONENTIAL', [(1e5, 1.0, 1.0, 1.0), (1e5, 1e300, -1e300, 1e-300), (-1e5, 1e300, 0.0, 1.0),
                     (1e5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1e20)]),
)

FINITE = (
    ('POWER', [1 + 1e-8j, 1 + 1e-100j, 0.6 + 0.80000000001j, -1 + 1e-9j, 1 + 1e-310j, -1 + 1e-300j,
               1e-300 + 1j, 1e-300 + 1j, complex(1, 2 ** -1070)],
     [1e7, 1e100j, 12345.678, 1e8 + 0.5, 1e5 + 0.25, 2.5, -1e200, 1e20, 1e300 + 0.5j]),
    ('NATURALLOG', [(0.5, 0.5, 0.5, 0.50000000001), (0.6, 0.0, 0.0, 0.80000000001),
                    (0.5, 0.5, 0.5, 0.25, 0.25, 0.25, 0.25, 1e-6)]),
)


# The cases of tests/transcripts/power/circle.in: bases next to the unit
# circle, one whose angle's terms cancel, ln|z| below the doubles,
# negative bases to powers with an infinite part, and bases away from the
# circle whose angle's terms cancel by 30, 5 and 500.
CIRCLE = (
    ('POWER', [complex(0.9999999999984671, -4.169140606461107e-09), complex(0.9999999999999808, 1.745381345817305e-14),
               1 + 1e-200j, -1 + 1e-20j, 0.6 + 0.80000000001j, 0.2 + 0.9797958971132712j],
     [0.00019073720357624043 + 0.09024265305089843j, 0.41922039840271436 + 0.37130350153918446j, 1e200j, 0.5 - 200j,
      0.3 - 0.2j, 0.5 + 0.25j]),
    ('POWER', [-1 + 1e-200j, -1 + 1e-200j, -1 - 1e-300j, 1e-250 - 1j], [0.5 - 300j, 2.5 - 400j, 1 + 300j, 0.5 - 500j]),
    ('POWER', [-6.654199472674698 + 4.6037078574964925j, 0.3 - 0.2j, 3 + 4j],
     [0.05061635135486775 - 0.05744099808848725j, 0.2246112104257211 - 0.08631221004422797j,
      0.12523591278456672 - 0.07186798986920567j]),
)


def limits_reference(word, values, exponents=None):
    def power(b, w):
        parts = [abs(p) for p in complexparts(b) if p != 0]
        order = math.log10(max(parts)) - math.log10(min(parts))  # digits between the parts
        with mpmath.workprec(1400 + int(3.33 * order)):
            r = mpmath.power(mpmath.mpc(b), mpmath.mpc(w))
            return complex(float(r.real), float(r.imag))
    bases = {'POW2': 2.0, 'POWE': 2.718281828459045, 'POW10': 10.0}
    if word in bases:
        return [power(bases[word], w) for w in values]
    if word == 'POWER':
        return [power(b, w) for b, w in zip(values, exponents)]
    if word == 'ROOT':
        return [power(b, 1 / n) for b, n in zip(values, exponents)]
    if word == 'NATURALLOG':
        return [tuple(float(p) for p in quaternion_log_reference(q)) for q in values]
    out = []
    for z in values:
        if isinstance(z, tuple):
            r = quaternion_exp_reference(z, 420)
            out.append(tuple(float(p) for p in r) + (0.0,) * (len(z) - len(r)))
        else:
            with mpmath.workprec(1400):
                r = mpmath.exp(mpmath.mpc(z))
            out.append(complex(float(r.real), float(r.imag)))
    return out


def limits_references(cases=LIMITS + FINITE):
    """The wanted values of tests/transcripts/power/limits.in, or of other cases."""
    for word, values, *exponents in cases:
        print(word, vector(values), vector(exponents[0]) if exponents else '',
              vector(limits_reference(word, values, *exponents)))


def split_agrees(command):
    """The rows of results 0, infinite and finite, next to the unit circle
    and of parts far apart at -c4, every vector split (2 SERIAL): how many
    elements differ from the serial run in any bit."""
    random.seed(36)
    sentences = [sentence for _, _, sentence, _, _ in outcome_cases(1000) + unit_circle_cases(1000) + apart_cases(1000)]
    serial = run(command, sentences)
    split = run(command + ['-c4'], sentences, '2 SERIAL .\n')
    pairs = [(a, b) for x, y in zip(serial, split) for a, b in zip(x, y)]
    differ = sum(1 for a, b in pairs if repr(a) != repr(b)) + abs(sum(map(len, serial)) - sum(map(len, split)))
    print('%-56s %5d of %d differ' % ('Split runs (-c4, 2 SERIAL) against the serial run', differ, len(pairs)))


def exact_powers(command):
    """LOG10 and LD at the powers of their base: how many differ from the C library's log10 and log2."""
    tens = [float('1e%d' % k) for k in range(-307, 309)]
    twos = [math.ldexp(1.0, k) for k in range(-1074, 1024)]
    for word, values, f in (('LOG10', tens, math.log10), ('10 LOGARITHM', tens, math.log10),
                            ('LD', twos, math.log2), ('2 LOGARITHM', twos, math.log2)):
        got = run(command, [vector(values) + ' ' + word])[0]
        wrong = sum(1 for g, v in zip(got, values) if g != f(v))
        print('%-56s %5d of %d differ' % ('%s of the powers of its base, against the C library' % word, wrong,
                                            len(values)))


def residues_in_range(command):
    """Real residues that fall outside the range of their modulus."""
    pairs = [(sign() * lg(-20, 300), sign() * lg(-300, 300)) for _ in range(5000)]
    got = run(command, [vector([x for x, m in pairs]) + ' ' + vector([m for x, m in pairs]) + ' RESIDUE'])[0]
    outside = sum(1 for (x, m), r in zip(pairs, got) if not (0 <= r < m if m > 0 else m < r <= 0))
    print('%-56s %5d of %d' % ('RESIDUE of reals outside the range of the modulus', outside, len(pairs)))


def exact_binomials(command):
    """Integral binomials: how many of those that fit 53 bits are not exact."""
    def exact(k, n):
        if n >= 0:
            return math.comb(n, k) if 0 <= k <= n else 0
        if k >= 0:
            return (-1) ** k * math.comb(k - n - 1, k)
        return 0 if k > n else (-1) ** (n - k) * math.comb(-k - 1, -n - 1)
    pairs = [(k, n) for n in range(-70, 70) for k in range(-72, 72)]
    got = run(command, [vector([k for k, n in pairs]) + ' ' + vector([n for k, n in pairs]) + ' BINOMIAL'])[0]
    fitting = [(g, exact(k, n)) for (k, n), g in zip(pairs, got) if abs(exact(k, n)) <= 2 ** 53]
    wrong = sum(1 for g, e in fitting if g != e)
    print('%-56s %5d of %d not exact' % ('BINOMIAL of integers within 2^53, |n| < 70', wrong, len(fitting)))
    pairs = [(k, n) for n in range(900, 1031) for k in range(n + 1)]
    got = run(command, [vector([k for k, n in pairs]) + ' ' + vector([n for k, n in pairs]) + ' BINOMIAL'])[0]
    worst, where, lost = 0.0, None, 0
    for (k, n), g in zip(pairs, got):
        e = relative(g, math.comb(n, k))
        if e == math.inf:
            lost += 1
        elif e > worst:
            worst, where = e, ((k, n), g)
    print('%-56s %9.3g  (%r -> %r), %d infinite or NaN where a double holds it'
          % ('BINOMIAL of integers, n from 900 to 1030', worst, where[0], where[1], lost))


def main():
    if sys.argv[1:] == ['--transcript']:
        print('tests/transcripts/power/turned.in')
        transcript_references()
        print('tests/transcripts/power/limits.in')
        limits_references()
        print('tests/transcripts/power/circle.in')
        limits_references(CIRCLE)
        return
    command = sys.argv[1:] or ['build/tavrin']
    random.seed(35)
    table = cases(1000)
    outputs = run(command, [sentence for _, _, sentence, _, _ in table])
    for (title, arguments, _, reference, error), got in zip(table, outputs):
        worst, where = 0.0, None
        for argument, value in zip(arguments, got):
            e = error(value, reference(argument))
            if e > worst:
                worst, where = e, (argument, value)
        print('%-56s %9.3g  (%s)' % (title, worst, '%r -> %r' % where if where else 'exact'))
    exact_binomials(command)
    exact_powers(command)
    residues_in_range(command)
    gaussian_inside(command)
    magnitude_orders(command)
    magnitude_orders(command, 1e100, 'of parts near 1e100')
    split_agrees(command)


if __name__ == '__main__':
    main()
