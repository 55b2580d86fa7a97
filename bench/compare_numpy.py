#!/usr/bin/env python3
"""Times whole processes of the interpreter, serially and at -c8, beside the
same work in numpy, and prints one table in nanoseconds per element.

Each measurement is a process that runs the set-up and then the work R
times, less a process that runs the set-up alone (start-up and set-up
subtracted), divided by R times the element count; the best of a few runs.
A row whose function reports 993 says it is not built yet.

Usage: compare_numpy.py PATH-TO-tavrin
"""
import os
import subprocess
import sys
import time

SIZES = (10**6, 10**7)
REPEATS = {10**6: 100, 10**7: 10}  # work sentences per process
RUNS = 3  # processes per measurement; the fastest counts
PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable

REALS = "{n} INTERVAL 0.5 + @x SET .\n{n} INTERVAL 0.25 + @y SET .\n"
REALS_NUMPY = "x = np.arange(1, {n} + 1) + 0.5\ny = np.arange(1, {n} + 1) + 0.25\n"
# within (0, 1], where exp stays finite
UNIT = "{n} INTERVAL {n} / @x SET .\n"
UNIT_NUMPY = "x = np.arange(1, {n} + 1) / {n}\n"

# name, the interpreter's set-up and work, numpy's set-up and work
ROWS = (
    ("iota then +1 (integers)", "", "{n} INTERVAL 1 + DISCARD .", "", "np.arange({n}) + 1"),
    ("real × real", REALS, "x y * DISCARD .", REALS_NUMPY, "x * y"),
    ("sum of reals", REALS, "x SUM DISCARD .", REALS_NUMPY, "x.sum()"),
    ("real < real", REALS, "x y < DISCARD .", REALS_NUMPY, "x < y"),
    ("x ^ 2.5", REALS, "x 2.5 POW DISCARD .", REALS_NUMPY, "x ** 2.5"),
    ("sin x", REALS, "x SIN DISCARD .", REALS_NUMPY, "np.sin(x)"),
    ("exp x", UNIT, "x EXPONENTIAL DISCARD .", UNIT_NUMPY, "np.exp(x)"),
    ("complex × complex",
     "{n} INTERVAL 0.5i0.25 + @x SET .\n{n} INTERVAL 0.25i0.5 + @y SET .\n", "x y * DISCARD .",
     "x = np.arange(1, {n} + 1) + (0.5 + 0.25j)\ny = np.arange(1, {n} + 1) + (0.25 + 0.5j)\n",
     "x * y"),
)


def numpy_environment():
    # OpenBLAS settings for old processors slow a current numpy down
    env = dict(os.environ)
    env.pop("OPENBLAS_CORETYPE", None)
    env.pop("OPENBLAS_L2_SIZE", None)
    return env


def seconds(command, text, env=None, runs=RUNS):
    """The wall time of the fastest of a few processes, and the last one's
    standard error."""
    fastest, errors = float("inf"), ""
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, input=text.encode(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, env=env)
        fastest = min(fastest, time.perf_counter() - start)
        errors = done.stderr.decode(errors="replace")
    return fastest, errors


def per_element(command, setup, body, n, env=None):
    """Nanoseconds per element of a body that does the work REPEATS[n]
    times, or what the process reported on standard error."""
    base, _ = seconds(command, setup, env)
    total, errors = seconds(command, setup + body, env)
    if errors.strip():
        return errors
    return max(total - base, 0.0) / (REPEATS[n] * n) * 1e9


def refusal(command, setup, work):
    """What a small run of the row reports on standard error ("" when none)."""
    done = subprocess.run(command, input=(setup + work).encode(), stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    errors = done.stderr.decode(errors="replace")
    if "993 -" in errors:
        return "not built yet (993)"
    lines = [line for line in errors.splitlines() if line.strip()]
    return f"fails: {lines[0]}" if lines else ""


def have_numpy():
    done = subprocess.run([PYTHON, "-c", "import numpy"], capture_output=True,
                          env=numpy_environment())
    return done.returncode == 0


def figure(value):
    return f"{value:.2f}" if isinstance(value, float) else "fails"


def ratio(ours, theirs):
    if isinstance(ours, float) and isinstance(theirs, float) and theirs > 0:
        return f"{ours / theirs:.2f}"
    return "-"


def startup_ms(command, runs=20):
    fastest, _ = seconds(command, "1 2 + .\n", runs=runs)
    return fastest * 1e3


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tavrin = sys.argv[1]
    numpy = have_numpy()
    print(f"Whole processes, ns per element, start-up and set-up subtracted "
          f"(best of {RUNS}); processors: {os.cpu_count()}")
    print()
    print("| work | N | Tavrin serial | Tavrin -c8 | numpy | serial / numpy | -c8 / numpy |")
    print("| --- | ---: | ---: | ---: | ---: | ---: | ---: |")
    for name, setup, work, numpy_setup, numpy_work in ROWS:
        small = setup.format(n=1000), work.format(n=1000) + "\n"
        why = refusal([tavrin, "-q"], *small) or refusal([tavrin, "-q", "-c8"], *small)
        for n in SIZES:
            power = f"10^{len(str(n)) - 1}"
            if why:
                print(f"| {name} | {power} | {why} | | | | |")
                continue
            s, w = setup.format(n=n), work.format(n=n) + "\n"
            serial = per_element([tavrin, "-q"], s, w * REPEATS[n], n)
            parallel = per_element([tavrin, "-q", "-c8"], s, w * REPEATS[n], n)
            theirs = "numpy is not installed"
            if numpy:
                script = "import numpy as np\n" + numpy_setup.format(n=n)
                loop = f"for _ in range({REPEATS[n]}):\n    {numpy_work.format(n=n)}\n"
                theirs = per_element([PYTHON, "-"], script, loop, n, numpy_environment())
            cells = [figure(serial), figure(parallel),
                     figure(theirs) if numpy else theirs,
                     ratio(serial, theirs), ratio(parallel, theirs)]
            print(f"| {name} | {power} | " + " | ".join(cells) + " |", flush=True)
    print()
    print(f"Start-up and a one-line sentence: {startup_ms([tavrin, '-q']):.1f} ms serially, "
          f"{startup_ms([tavrin, '-q', '-c8']):.1f} ms at -c8; a process that does nothing "
          f"(/bin/true): {startup_ms(['/bin/true']):.1f} ms")


if __name__ == "__main__":
    main()
