#!/usr/bin/env python3
"""Times the interpreter, serially and at -c8, beside the same work in numpy,
and prints one table in nanoseconds per element.

A process runs the set-up once and then RUNS timed blocks: each reads the
process's own clock (the interpreter's TIME, numpy's time.perf_counter),
does the work REPEATS[n] times and reads the clock again. The fastest block
counts, divided by REPEATS[n] times the element count; start-up and set-up
lie outside every block, so no subtraction can make a figure zero or less.
Start-up has a row of its own: the whole process of a one-line sentence.
The passes of LOOP and the runs of EACH are timed at 10^6 once per block,
beside the same additions in a Python loop and a comprehension. A row whose
function reports 993 says it is not built yet.

Usage: compare_numpy.py PATH-TO-tavrin
"""
import os
import subprocess
import sys
import tempfile
import time

REPEATS = {10**6: 100, 10**7: 10}  # the sizes, and the work sentences per timed block
RUNS = 3  # timed blocks per process; the fastest counts
PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable

# A timed block of the interpreter prints its seconds: TIME is a Julian date.
BLOCK_START = "TIME @start SET .\n"
BLOCK_END = "TIME start - 86400 * .\nDISCARD .\n"

REALS = "{n} INTERVAL 0.5 + @x SET .\n{n} INTERVAL 0.25 + @y SET .\n"
REALS_NUMPY = "x = np.arange(1, {n} + 1) + 0.5\ny = np.arange(1, {n} + 1) + 0.25\n"
# within (0, 1], where exp stays finite
UNIT = "{n} INTERVAL {n} / @x SET .\n"
UNIT_NUMPY = "x = np.arange(1, {n} + 1) / {n}\n"

COMPLEXES = "{n} INTERVAL 0.5i0.25 + @x SET .\n{n} INTERVAL 0.25i0.5 + @y SET .\n"
COMPLEXES_NUMPY = ("x = np.arange(1, {n} + 1) + (0.5 + 0.25j)\n"
                   "y = np.arange(1, {n} + 1) + (0.25 + 0.5j)\n")

# The Gaussian residue: x less m times the complex floor of x / m, whose
# fractions raise one part where they add up to 1.
GAUSSIAN_NUMPY = (COMPLEXES_NUMPY + "def gaussian(x, m):\n"
                  "    q = x / m\n"
                  "    fx, fy = np.floor(q.real), np.floor(q.imag)\n"
                  "    a, b = q.real - fx, q.imag - fy\n"
                  "    up = a + b >= 1\n"
                  "    return x - m * ((fx + (up & (a >= b))) + 1j * (fy + (up & (a < b))))\n")

# A pass of a small function: the same additions in a Python loop.
PYTHON_LOOP = ("def loop(n):\n"
               "    s = 0\n"
               "    for i in range(1, n + 1):\n"
               "        s += i\n"
               "    return s\n")
EACH_SETUP = "MONADIC 1 + ; @f SET .\n{n} INTERVAL @x SET .\n"
# Calls of a function are timed at 10^6 once per block.
CALLS = {10**6: 1}

# name, the interpreter's set-up and work, numpy's set-up and work, and the
# sizes with their repeats when they are not REPEATS
ROWS = (
    ("iota then +1 (integers)", "", "{n} INTERVAL 1 + DISCARD .", "", "np.arange({n}) + 1"),
    ("real × real", REALS, "x y * DISCARD .", REALS_NUMPY, "x * y"),
    ("sum of reals", REALS, "x SUM DISCARD .", REALS_NUMPY, "x.sum()"),
    ("real < real", REALS, "x y < DISCARD .", REALS_NUMPY, "x < y"),
    ("x ^ 2.5", REALS, "x 2.5 POW DISCARD .", REALS_NUMPY, "x ** 2.5"),
    ("sin x", REALS, "x SIN DISCARD .", REALS_NUMPY, "np.sin(x)"),
    ("exp x", UNIT, "x EXPONENTIAL DISCARD .", UNIT_NUMPY, "np.exp(x)"),
    ("complex × complex", COMPLEXES, "x y * DISCARD .", COMPLEXES_NUMPY, "x * y"),
    ("|complex|", COMPLEXES, "x MAGNITUDE DISCARD .", COMPLEXES_NUMPY, "np.abs(x)"),
    ("complex ÷ complex", COMPLEXES, "x y / DISCARD .", COMPLEXES_NUMPY, "x / y"),
    ("complex ^ 2", COMPLEXES, "x 2 POW DISCARD .", COMPLEXES_NUMPY, "x ** 2"),
    ("ln complex", COMPLEXES, "x LN DISCARD .", COMPLEXES_NUMPY, "np.log(x)"),
    ("real residue", REALS, "x y RESIDUE DISCARD .", REALS_NUMPY, "np.mod(x, y)"),
    ("complex residue", COMPLEXES, "x 2.5i1.5 RESIDUE DISCARD .", GAUSSIAN_NUMPY, "gaussian(x, 2.5 + 1.5j)"),
    ("complex < complex", COMPLEXES, "x y < DISCARD .", COMPLEXES_NUMPY, "np.abs(x) < np.abs(y)"),
    # ties: a vector beside itself, whose equal parts tie at once
    ("complex < complex, equal", COMPLEXES, "x x < DISCARD .", COMPLEXES_NUMPY, "np.abs(x) < np.abs(x)"),
    ("complex = complex", COMPLEXES, "x y = DISCARD .", COMPLEXES_NUMPY, "x == y"),
    ("complex = complex, equal", COMPLEXES, "x x = DISCARD .", COMPLEXES_NUMPY, "x == x"),
    ("complex MIN complex", COMPLEXES, "x y MIN DISCARD .", COMPLEXES_NUMPY, "np.where(np.abs(y) < np.abs(x), y, x)"),
    ("complex MIN complex, equal", COMPLEXES, "x x MIN DISCARD .", COMPLEXES_NUMPY,
     "np.where(np.abs(x) < np.abs(x), x, x)"),
    ("sum of complex", COMPLEXES, "x SUM DISCARD .", COMPLEXES_NUMPY, "x.sum()"),
    ("SMALLEST of reals", REALS, "x SMALLEST DISCARD .", REALS_NUMPY, "x.min()"),
    ("LARGEST of reals", REALS, "x LARGEST DISCARD .", REALS_NUMPY, "x.max()"),
    ("MAX // of reals", REALS, "x MAX // DISCARD .", REALS_NUMPY, "x.max()"),
    ("SMALLEST of complex", COMPLEXES, "x SMALLEST DISCARD .", COMPLEXES_NUMPY, "x[np.argmin(np.abs(x))]"),
    ("LARGEST of complex", COMPLEXES, "x LARGEST DISCARD .", COMPLEXES_NUMPY, "x[np.argmax(np.abs(x))]"),
    ("MAX // of complex", COMPLEXES, "x MAX // DISCARD .", COMPLEXES_NUMPY, "x[np.argmax(np.abs(x))]"),
    # a pass of a small function, per pass, beside a Python for loop and a comprehension
    ("LOOP pass of MONADIC + ; (Python for)", "", "0 {n} MONADIC + ; LOOP DISCARD .", PYTHON_LOOP,
     "loop({n})", CALLS),
    ("EACH element, MONADIC 1 + ; (Python comprehension)", EACH_SETUP, "x f EACH DISCARD .",
     "x = list(range(1, {n} + 1))\n", "[v + 1 for v in x]", CALLS),
)


# Saving and loading: name, N, the interpreter's value, numpy's value and
# the dtype loadtxt reads it as. The reals of the first row have few digits,
# those of the second the seventeen that k / 3 needs.
FILE_ROWS = (
    ("10^6 reals", 10**6, "{n} INTERVAL 0.5 +", "np.arange(1, {n} + 1) + 0.5", "float"),
    ("10^6 reals of 17 digits", 10**6, "{n} INTERVAL 3 / 1e-9 +", "np.arange(1, {n} + 1) / 3 + 1e-9", "float"),
    ("10^6 integers", 10**6, "{n} INTERVAL", "np.arange(1, {n} + 1)", "int"),
    ("10^5 complex", 10**5, "{n} INTERVAL 0.5i0.25 +", "np.arange(1, {n} + 1) + (0.5 + 0.25j)", "complex"),
)
FILE_REPEATS = 3  # saves or loads per timed block


def numpy_environment():
    # OpenBLAS settings for old processors slow a current numpy down
    env = dict(os.environ)
    env.pop("OPENBLAS_CORETYPE", None)
    env.pop("OPENBLAS_L2_SIZE", None)
    return env


def run(command, text, env=None):
    """The standard output and error of a process given text as input."""
    done = subprocess.run(command, input=text.encode(), capture_output=True, env=env)
    return done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def printed_numbers(output):
    """The lines of the output that are numbers, as numbers."""
    numbers = []
    for line in output.splitlines():
        try:
            numbers.append(float(line))
        except ValueError:
            pass
    return numbers


def per_element(command, text, n, repeats, env=None):
    """Nanoseconds per element of the fastest timed block of the process,
    or what the process reported on standard error."""
    output, errors = run(command, text, env)
    if errors.strip():
        return errors
    blocks = printed_numbers(output)
    if len(blocks) != RUNS:
        return f"printed {len(blocks)} timings, not {RUNS}"
    return min(blocks) / (repeats * n) * 1e9


def tavrin_text(setup, work, n, repeats):
    block = BLOCK_START + (work.format(n=n) + "\n") * repeats + BLOCK_END
    return setup.format(n=n) + block * RUNS


def numpy_text(setup, work, n, repeats):
    return ("import time\nimport numpy as np\n" + setup.format(n=n) +
            f"for _ in range({RUNS}):\n"
            "    start = time.perf_counter()\n"
            f"    for _ in range({repeats}):\n"
            f"        {work.format(n=n)}\n"
            "    print(time.perf_counter() - start)\n")


def refusal(command, setup, work):
    """What a small run of the row reports on standard error ("" when none)."""
    _, errors = run(command, setup + work)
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


def file_blocks(command, text, directory, n, env=None):
    """Nanoseconds per element of the fastest timed block of a process run
    in the directory, or what it reported on standard error."""
    done = subprocess.run(command, input=text.encode(), capture_output=True, env=env, cwd=directory)
    errors = done.stderr.decode(errors="replace")
    if errors.strip():
        return errors
    blocks = printed_numbers(done.stdout.decode(errors="replace"))
    if len(blocks) != RUNS:
        return f"printed {len(blocks)} timings, not {RUNS}"
    return min(blocks) / (FILE_REPEATS * n) * 1e9


def tavrin_file_texts(value, n):
    """The interpreter's SAVE blocks, and its LOAD blocks of the file that
    they leave. A SAVE block is one sentence that keeps its clock on the
    stack, which SAVE writes too, so that LOAD sets no name of the clock
    (the clock it puts on the stack goes again); LOAD runs in a new table
    of names, which it empties, so that the clock's name outlives it."""
    save = f"{value.format(n=n)} @v SET .\n" + (
        "TIME" + " 'v.tav' SAVE" * FILE_REPEATS + " TIME SWAP - 86400 * .\nDISCARD .\n") * RUNS
    load = (BLOCK_START + "NEW CONTEXT 'v.tav' LOAD DISCARD .\n" * FILE_REPEATS + BLOCK_END) * RUNS
    return save, load


def numpy_file_texts(value, dtype, n):
    setup = f"import time\nimport numpy as np\nx = {value.format(n=n)}\n"
    def blocks(work):
        return (f"for _ in range({RUNS}):\n"
                "    start = time.perf_counter()\n"
                f"    for _ in range({FILE_REPEATS}):\n"
                f"        {work}\n"
                "    print(time.perf_counter() - start)\n")
    save = setup + blocks("np.savetxt('v.txt', x, fmt='%.17g')")
    load = setup + "np.savetxt('v.txt', x, fmt='%.17g')\n" + blocks(f"np.loadtxt('v.txt', dtype={dtype})")
    return save, load


def file_table(tavrin, numpy):
    """SAVE and LOAD beside numpy's savetxt and loadtxt, in one directory."""
    print()
    print(f"Saving and loading, ns per element (best of {RUNS} blocks of {FILE_REPEATS}): SAVE and LOAD "
          "of a name holding the value beside savetxt and loadtxt with 17 digits")
    print()
    print("| work | Tavrin | numpy | Tavrin / numpy |")
    print("| --- | ---: | ---: | ---: |")
    with tempfile.TemporaryDirectory() as directory:
        for name, n, value, numpy_value, dtype in FILE_ROWS:
            save, load = tavrin_file_texts(value, n)
            ours = [file_blocks([tavrin, "-q"], text, directory, n) for text in (save, load)]
            theirs = ["numpy is not installed"] * 2
            if numpy:
                theirs = [file_blocks([PYTHON, "-"], text, directory, n, numpy_environment())
                          for text in numpy_file_texts(numpy_value, dtype, n)]
            for work, mine, other in zip(("SAVE", "LOAD"), ours, theirs):
                cells = [figure(mine), figure(other) if numpy else other, ratio(mine, other)]
                print(f"| {work} of {name} | " + " | ".join(cells) + " |", flush=True)


# The split: one call of x y * on reals of n elements, inside a LOOP of
# `passes` passes, serially and at -c8 (after `pre`), in microseconds per
# call. The sizes lie on both sides of the threshold that -c8 starts with
# (1001 times its eight processors); the hand-off row splits 64 elements
# over the nine slots, which then cost the hand-off and little else.
SPLIT_ROWS = (
    ("real × real, 64 (not split)", 64, 20000, ""),
    ("real × real", 10**3, 10000, ""),
    ("real × real", 10**4, 2000, ""),
    ("real × real", 10**5, 200, ""),
    ("real × real", 10**6, 20, ""),
    ("the hand-off: 64 after 2 SERIAL", 64, 20000, "2 SERIAL .\n"),
)
SPLIT_PAIRS = 3  # serial and -c8 processes run by turns; the fastest of each counts


def split_text(n, passes, pre):
    block = (BLOCK_START + f"{passes} MONADIC DISCARD x y * DISCARD ; LOOP .\n" + BLOCK_END)
    return REALS.format(n=n) + pre + block * RUNS


def split_table(tavrin):
    """Serial and -c8 calls beside each other, as a ratio."""
    print()
    print(f"The split, microseconds per call of x y * on reals (best of {RUNS} blocks, "
          f"{SPLIT_PAIRS} processes of each by turns)")
    print()
    print("| work | N | serial | -c8 | -c8 / serial |")
    print("| --- | ---: | ---: | ---: | ---: |")
    for name, n, passes, pre in SPLIT_ROWS:
        serial = parallel = float("inf")
        for _ in range(SPLIT_PAIRS):
            one = per_element([tavrin, "-q"], split_text(n, passes, ""), 1, passes)
            split = per_element([tavrin, "-q", "-c8"], split_text(n, passes, pre), 1, passes)
            if not isinstance(one, float) or not isinstance(split, float):
                serial = parallel = one if not isinstance(one, float) else split
                break
            serial, parallel = min(serial, one / 1e3), min(parallel, split / 1e3)
        power = str(n) if n < 1000 else f"10^{len(str(n)) - 1}"
        print(f"| {name} | {power} | {figure(serial)} | {figure(parallel)} | {ratio(parallel, serial)} |",
              flush=True)


def startup_ms(command, text, env=None, runs=20):
    """The wall time of the fastest of a few whole processes, in ms."""
    fastest = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, input=text.encode(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env)
        fastest = min(fastest, time.perf_counter() - start)
    return fastest * 1e3


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tavrin = sys.argv[1]
    numpy = have_numpy()
    print(f"ns per element, timed inside each process around the repeated work "
          f"(best of {RUNS} blocks); processors: {os.cpu_count()}")
    print()
    print("| work | N | Tavrin serial | Tavrin -c8 | numpy | serial / numpy | -c8 / numpy |")
    print("| --- | ---: | ---: | ---: | ---: | ---: | ---: |")
    for name, setup, work, numpy_setup, numpy_work, *sizes in ROWS:
        repeats = sizes[0] if sizes else REPEATS
        small = setup.format(n=1000), work.format(n=1000) + "\n"
        why = refusal([tavrin, "-q"], *small) or refusal([tavrin, "-q", "-c8"], *small)
        for n in repeats:
            power = f"10^{len(str(n)) - 1}"
            if why:
                print(f"| {name} | {power} | {why} | | | | |")
                continue
            text = tavrin_text(setup, work, n, repeats[n])
            serial = per_element([tavrin, "-q"], text, n, repeats[n])
            parallel = per_element([tavrin, "-q", "-c8"], text, n, repeats[n])
            theirs = "numpy is not installed"
            if numpy:
                theirs = per_element([PYTHON, "-"], numpy_text(numpy_setup, numpy_work, n, repeats[n]), n,
                                     repeats[n], numpy_environment())
            cells = [figure(serial), figure(parallel),
                     figure(theirs) if numpy else theirs,
                     ratio(serial, theirs), ratio(parallel, theirs)]
            print(f"| {name} | {power} | " + " | ".join(cells) + " |", flush=True)
    serial = startup_ms([tavrin, "-q"], "1 2 + .\n")
    parallel = startup_ms([tavrin, "-q", "-c8"], "1 2 + .\n")
    theirs = "numpy is not installed"
    if numpy:
        theirs = startup_ms([PYTHON, "-"], "import numpy as np\nprint(np.int64(1) + 2)\n",
                            numpy_environment())
    cells = [figure(serial), figure(parallel), figure(theirs) if numpy else theirs,
             ratio(serial, theirs), ratio(parallel, theirs)]
    print("| start-up and one sentence, ms per process | 1 | " + " | ".join(cells) + " |")
    print()
    print(f"A process that does nothing (/bin/true): {startup_ms(['/bin/true'], ''):.1f} ms")
    split_table(tavrin)
    file_table(tavrin, numpy)


if __name__ == "__main__":
    main()
