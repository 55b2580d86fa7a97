#!/bin/bash
# Runs each fuzz target for FUZZ_SECONDS (default 60) from the seeds kept in
# fuzz/corpus/TARGET: the sentences with the vocabulary as dictionary, and
# the precise print read back.
#
# libFuzzer runs in fork mode, so that an input that is slow, runs out of
# memory, crashes or leaks is kept under BUILD/fuzz-findings/TARGET and the
# run goes on: each target runs for its whole time, whatever the other found.
# Each target's figures close the run; the status is 1 when a crash or leak
# was found.
#
# Without "test" the sentences are seeded with the transcripts too, and the
# new units are kept in BUILD/fuzz-corpus for the next run. With "test" (the
# short run of make test) the seeds in the tree are the whole corpus, what
# the run adds is dropped, and an input that outlasts the timeout, which the
# harness's interrupts cannot end, is a hang that fails the run too.
# Usage: fuzz/run.sh BUILD-DIRECTORY [test]
set -u
build=$(cd "$1" && pwd)
testing=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-60}
findings=$build/fuzz-findings
# libFuzzer's jobs and the harness's working directories
scratch=$build/fuzz-scratch
corpus=$build/fuzz-corpus
[ -z "$testing" ] || corpus=$scratch/corpus
mkdir -p "$corpus/sentences" "$corpus/precise" "$findings/sentences" "$findings/precise" "$scratch"
trap 'rm -rf "$scratch"' EXIT

# A seed is named by its transcript's path: names repeat across folders.
transcripts=$(cd "$here/../tests/transcripts" && pwd)
[ -n "$testing" ] || find "$transcripts" -name '*.in' | while read -r path; do
    relative=${path#"$transcripts"/}
    cp "$path" "$corpus/sentences/${relative//\//-}"
done

export TMPDIR=$scratch
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=1024
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# count DIRECTORY PATTERN: the files of the pattern that this target's run made
count() { find "$1" -maxdepth 1 -type f -name "$2" -newer "$scratch/started" | wc -l; }

summary=""
failed=0
# fuzz TARGET OPTION...
fuzz() {
    local target=$1
    shift
    local log=$findings/$target.log
    touch "$scratch/started"
    "$build/fuzz/fuzz_$target" -fork=1 -ignore_timeouts=1 -ignore_ooms=1 -ignore_crashes=1 \
        -max_total_time="$seconds" -artifact_prefix="$findings/$target/" "$@" \
        "$corpus/$target" "$here/corpus/$target" 2>&1 | tee "$log"
    local rate crashes leaks hangs
    # the executions and seconds of the last status line
    rate=$(sed -n 's/^#\([0-9]*\):.* time: \([0-9]*\)s.*/\1 \2/p' "$log" | tail -n 1 |
        awk '$2 > 0 { printf "%d", $1 / $2 }')
    hangs=$(count "$findings/$target" 'timeout-*')
    crashes=$(count "$findings/$target" 'crash-*')
    leaks=$(count "$findings/$target" 'leak-*')
    summary+="$target: ${rate:-0} executions per second, $(count "$corpus/$target" '*') new units,"
    summary+=" timeouts $hangs, slow inputs $(count "$findings/$target" 'slow-unit-*'),"
    summary+=" out of memory $(count "$findings/$target" 'oom-*'),"
    summary+=" crashes $crashes, leaks $leaks (kept in $findings/$target)"$'\n'
    [ -n "$testing" ] || hangs=0
    [ "$crashes" -eq 0 ] && [ "$leaks" -eq 0 ] && [ "$hangs" -eq 0 ] || failed=1
}

fuzz sentences -dict="$here/tavrin.dict" -timeout=10 -rss_limit_mb=4096 -max_len=4096 \
    -close_fd_mask=3
fuzz precise -timeout=10 -max_len=1024
printf '\n%s' "$summary"
exit "$failed"
