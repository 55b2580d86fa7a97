#!/bin/sh
# The interpreter alone configures where GoogleTest cannot be found; only
# the unit tests are left out.
set -e
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source" -B "$work" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE >"$work/.log" 2>&1 || { cat "$work/.log"; exit 1; }
cmake --build "$work" --target help | grep -q ' tavrin$'
if cmake --build "$work" --target help | grep -q unit_tests; then echo "unit_tests configured without GoogleTest"; exit 1; fi
