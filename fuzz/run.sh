#!/bin/bash
# Runs each fuzz target for FUZZ_SECONDS (default 60): the sentences from a
# seed corpus made of the transcripts, with the vocabulary as dictionary,
# and the precise print read back from an empty corpus.
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-60}
corpus=$build/fuzz-corpus
mkdir -p "$corpus/sentences" "$corpus/precise"
cp "$here"/../tests/transcripts/*/*.in "$here"/../tests/transcripts/*/*/*.in "$corpus/sentences/" 2>/dev/null || true
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=1024
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
./fuzz/fuzz_sentences -dict="$here/tavrin.dict" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=8192 -max_len=4096 -close_fd_mask=3 -print_final_stats=1 "$corpus/sentences"
./fuzz/fuzz_precise -max_total_time="$seconds" -timeout=10 -max_len=1024 \
    -print_final_stats=1 "$corpus/precise"
