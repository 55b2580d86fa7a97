#!/usr/bin/env python3
"""Runs bench_vectors and the same work in numpy, and prints both with the
ratios: a vector of 1..n, adding 1 to it in place, negating it in place,
and the reals 0.5 .. n - 0.5 compared with n / 2.

Usage: compare_numpy.py PATH-TO-bench_vectors
"""
import subprocess
import sys
import time

try:
    import numpy as np
except ImportError:
    np = None


def numpy_seconds(operation, n):
    runs = 3 if n >= 10**7 else 10 if n >= 10**6 else 50
    a = np.arange(1, n + 1, dtype=np.int64)
    reals = np.arange(1, n + 1, dtype=np.float64) - 0.5
    work = {
        "INTERVAL": lambda: np.arange(1, n + 1, dtype=np.int64),
        "ADD": lambda: np.add(a, 1, out=a),
        "NEGATIVE": lambda: np.negative(a, out=a),
        "LESS": lambda: np.less(reals, n / 2),
    }[operation]
    fastest = float("inf")
    for run in range(runs + 1):
        start = time.perf_counter()
        work()
        seconds = time.perf_counter() - start
        if run > 0:  # the first run warms up
            fastest = min(fastest, seconds)
    return fastest


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    output = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    times = {}
    for line in output.split("\n"):
        if line.strip():
            operation, n, slots, seconds = line.split()
            times[(operation, int(n), int(slots))] = float(seconds)
    slot_counts = sorted({slots for (_, _, slots) in times})
    rows = sorted({(op, n) for (op, n, _) in times}, key=lambda r: (["INTERVAL", "ADD", "NEGATIVE", "LESS"].index(r[0]), r[1]))

    print("INTERVAL, ADD and NEGATIVE over integers, LESS over reals: milliseconds (best run)")
    print("ratio: Tavrin's time over numpy's, serially and at the best slot count\n")
    header = f"{'operation':<9} {'elements':>9}"
    header += "".join(f" {str(p) + (' slot' if p == 1 else ' slots'):>9}" for p in slot_counts)
    header += f" {'numpy':>9} {'ratio 1':>8} {'best':>8}"
    print(header)
    for operation, n in rows:
        ours = [times[(operation, n, p)] for p in slot_counts]
        line = f"{operation:<9} {n:>9}" + "".join(f" {t * 1e3:>9.3f}" for t in ours)
        if np is None:
            line += f" {'-':>9} {'-':>8} {'-':>8}"
        else:
            theirs = numpy_seconds(operation, n)
            line += f" {theirs * 1e3:>9.3f} {ours[0] / theirs:>8.2f} {min(ours) / theirs:>8.2f}"
        print(line)
    if np is None:
        print("\nnumpy is not installed (Debian: apt-get install python3-numpy); no ratios.")


if __name__ == "__main__":
    main()
