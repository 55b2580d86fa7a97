#!/bin/sh
# Prints the table of the interpreter beside numpy, in nanoseconds per
# element, for the interpreter of a build configured with
# -DCMAKE_BUILD_TYPE=Release.
#
# Each figure is timed inside one process by its own clock: after the
# set-up, the interpreter reads TIME, runs the work sentence 100 times (10
# at 10^7 elements) and reads TIME again; numpy does the same with
# time.perf_counter. A process runs three such blocks and the fastest
# counts. Start-up and set-up lie outside the blocks, so nothing is
# subtracted and noise cannot bring a figure to zero or below; start-up is
# a row of its own, the whole process of a one-line sentence.
# Usage: bench/run.sh BUILD-DIRECTORY
set -e
build=${1:-build-bench}
# Debian's own interpreter has python3-numpy, whatever python3 comes first
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" "$(dirname "$0")/compare_numpy.py" "$build/tavrin"
