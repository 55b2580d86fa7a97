#!/bin/sh
# Builds the interpreter of a revision beside the work tree, for make diff:
# its sources from git under build-diff/<commit>/src, its build in
# build-diff/<commit>/build, kept for the next run. Prints the binary's path.
set -e
rev=$(git rev-parse --verify "$1^{commit}")
dir=build-diff/$rev
if [ ! -x "$dir/build/tavrin" ]; then
    rm -rf "$dir/src"
    mkdir -p "$dir/src"
    git archive "$rev" | tar -x -C "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" >/dev/null
    cmake --build "$dir/build" -j"${2:-2}" --target tavrin >&2
fi
echo "$dir/build/tavrin"
