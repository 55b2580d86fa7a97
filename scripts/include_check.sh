#!/bin/sh
# Refuses an include in src/ or include/ that names its header by a path with
# a ".." or from "/": such a path reaches any folder's headers, past the
# include directories that hold the layers. Each one is reported as
# FILE:LINE, and the status is 1.
# Usage: scripts/include_check.sh SOURCE-DIRECTORY [STAMP]
# STAMP is touched when no include is refused.
cd "$1" || exit 1
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](/|([^">]*/)?\.\.[/">])' src include)
if [ -n "$found" ]; then
    printf '%s\n' "$found" | sed 's/^\([^:]*:[0-9]*\):[[:space:]]*\(.*\)/\1: error: \2 reaches past the include directories of the layers; name a shared header "tavrin\/NAME.h", a private one by its bare name/' >&2
    exit 1
fi
[ -z "${2:-}" ] || touch "$2"
