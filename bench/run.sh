#!/bin/sh
# Prints the table of whole-process timings beside numpy for the interpreter
# of a build configured with -DCMAKE_BUILD_TYPE=Release.
# Usage: bench/run.sh BUILD-DIRECTORY
set -e
build=${1:-build-bench}
# Debian's own interpreter has python3-numpy, whatever python3 comes first
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" "$(dirname "$0")/compare_numpy.py" "$build/tavrin"
