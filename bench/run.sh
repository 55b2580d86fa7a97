#!/bin/sh
# Runs the benchmarks of a build configured with -DTAVRIN_BENCH=ON.
# Usage: bench/run.sh BUILD-DIRECTORY
set -e
build=${1:-build-bench}
"$build/bench/bench_add"
