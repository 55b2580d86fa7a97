#!/bin/bash
# A copy of the sources with an include by a path that passes over the layers
# planted among the includes of one of its files does not build: the check
# names the file and the line, and stops the build before any unit compiles.
# Usage: tests/include_check.sh SOURCE-DIRECTORY
set -u
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/tests"
cp -r "$source/CMakeLists.txt" "$source/src" "$source/include" "$source/scripts" "$tree"
cp -r "$source/tests/CMakeLists.txt" "$source/tests/property" "$tree/tests"
cmake -S "$tree" -B "$work/build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }

failed=0
# plant FILE INCLUDE: the include after the file's first one must stop the build
plant() {
    local file=$1 include=$2 line
    line=$(($(grep -n -m1 '#include' "$tree/$file" | cut -d: -f1) + 1))
    cp "$tree/$file" "$work/original"
    sed -i "$((line - 1))a\\$include" "$tree/$file"
    if cmake --build "$work/build" --target tavrin >"$work/log" 2>&1; then
        echo "FAIL: $file built with $include"
        failed=1
    elif ! grep -qF "$file:$line: error: " "$work/log"; then
        echo "FAIL: $file with $include was not refused at line $line:"
        cat "$work/log"
        failed=1
    elif grep -q 'Building CXX' "$work/log"; then
        echo "FAIL: $file with $include: units compiled before the check"
        failed=1
    fi
    cp "$work/original" "$tree/$file"
}

plant src/reduction/folds.cpp '#include "../../include/interp/tavrin/handlers.h"'
plant src/reduction/folds.cpp '#include "../scalar/frame_common.h"'
plant src/scalar/frame_common.h '  #  include "tavrin/../../interp/tavrin/handlers.h"'
plant include/core/tavrin/space.h '#include <../../interp/tavrin/handlers.h>'
plant src/translate/scanner.l '#include "../interp/calls.h"'
plant src/core/globals.cpp "#include \"$source/src/interp/calls.h\""

# and the sources as they are pass it
if ! cmake --build "$work/build" --target tavrin_includes >"$work/log" 2>&1; then
    echo "FAIL: the sources as they are were refused:"
    cat "$work/log"
    failed=1
fi
exit "$failed"
