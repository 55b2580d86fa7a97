#!/bin/bash
# Runs one transcript: feeds STEM.in to the interpreter with the options of
# STEM.args, in a fresh directory prepared by STEM.setup, and compares
# standard output, standard error and the exit status with STEM.out,
# STEM.err (empty when absent) and STEM.status (0 when absent). The time of
# the Spent line and the figure of the memory line are not compared.
# Options after STEM are added to those of STEM.args; the banner line that
# names the processor slots is then not compared, so that a transcript runs
# unchanged at -c4.
set -u
tavrin=$1
stem=$2
extra=("${@:3}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=()
if [ -f "$stem.args" ]; then read -r -a args < "$stem.args"; fi
args+=("${extra[@]}")
# STEM.env: NAME=VALUE lines added to the interpreter's environment.
environment=()
if [ -f "$stem.env" ]; then mapfile -t environment < "$stem.env"; fi
cd "$work"
if [ -f "$stem.setup" ]; then TAVRIN="$tavrin" bash "$stem.setup" || { echo "setup failed"; exit 1; }; fi

timeout 120 env "${environment[@]}" "$tavrin" "${args[@]}" < "$stem.in" > "$work/.stdout" 2> "$work/.stderr"
status=$?

slots='s/^Single processor$\|^Processors: [0-9]*, Threads: [0-9]*$/<slots>/'
if [ "${#extra[@]}" = 0 ]; then slots=; fi
mask() {
    sed -e 's/--- Spent: [0-9:.]* ---/--- Spent: <time> ---/' \
        -e 's/^Available memory: .* MiB$/Available memory: <memory> MiB/' -e "$slots" "$1"
}
expect_file() { if [ -f "$1" ]; then mask "$1"; fi; }

failed=0
# Without STEM.out a STEM.check script judges standard output (.stdout) alone.
if [ -f "$stem.out" ] || [ ! -f "$stem.check" ]; then
    if ! diff -u --label expected-stdout --label actual-stdout <(expect_file "$stem.out") <(mask "$work/.stdout"); then failed=1; fi
fi
if ! diff -u --label expected-stderr --label actual-stderr <(expect_file "$stem.err") <(mask "$work/.stderr"); then failed=1; fi
expected_status=0
if [ -f "$stem.status" ]; then expected_status=$(tr -d '[:space:]' < "$stem.status"); fi
if [ "$status" != "$expected_status" ]; then
    echo "exit status: expected $expected_status, got $status"
    failed=1
fi
if [ -f "$stem.check" ]; then
    (cd "$work" && TAVRIN="$tavrin" bash "$stem.check") || failed=1
fi
exit $failed
