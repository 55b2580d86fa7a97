#!/bin/sh
# Runs the benchmarks of a build configured with -DTAVRIN_BENCH=ON.
# Usage: bench/run.sh BUILD-DIRECTORY
set -e
build=${1:-build-bench}
"$build/bench/bench_add"
# Debian's own interpreter has python3-numpy, whatever python3 comes first
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" "$(dirname "$0")/compare_numpy.py" "$build/bench/bench_vectors"
