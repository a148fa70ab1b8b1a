#!/usr/bin/env bash
# Usage: links_none_of.sh PROGRAM LIBRARY...
# Fails when PROGRAM defines any strong symbol (code, data, read-only data,
# zeroed data) that one of the static LIBRARYs defines: the program then
# carries an object of that library. Inline and template code that headers
# share (weak symbols) is not counted.
set -euo pipefail
program=$1
shift
strong() { nm -P --defined-only "$@" 2>/dev/null | awk '$2 ~ /^[TDBR]$/ { print $1 }' | sort -u; }
theirs=$(mktemp)
ours=$(mktemp)
trap 'rm -f "$theirs" "$ours"' EXIT
strong "$program" >"$ours"
status=0
for lib in "$@"; do
    strong "$lib" >"$theirs"
    if [ ! -s "$theirs" ]; then
        echo "links_none_of: $lib defines no symbol (not a library?)" >&2
        exit 2
    fi
    shared=$(comm -12 "$ours" "$theirs" | wc -l)
    if [ "$shared" -ne 0 ]; then
        echo "$(basename "$program") holds $shared symbols of $(basename "$lib"), among them:"
        comm -12 "$ours" "$theirs" | head -5 | c++filt
        status=1
    else
        echo "$(basename "$program") holds no symbol of $(basename "$lib")"
    fi
done
exit $status
