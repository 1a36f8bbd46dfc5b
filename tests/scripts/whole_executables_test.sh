#!/usr/bin/env bash
# Runs test executables whole, each of them once in its own order and once shuffled
# twice over, so that a case that passes only after (or before) another one of its
# executable fails here. ctest runs every case in a process of its own, which no such
# dependence can fail.
#   whole_executables_test.sh EXECUTABLE...
set -uo pipefail
(($# > 0)) || { echo "usage: whole_executables_test.sh EXECUTABLE..." >&2; exit 2; }

# EXECUTABLE [ARGUMENTS]: runs it; prints the run and its failed cases when it fails.
run() {
    local out
    if ! out=$("$@" 2>&1); then
        echo "FAIL: $*"
        grep -E '^\[  FAILED  \]' <<<"$out" | sort -u | head -5
        return 1
    fi
}
export -f run

failed=$(for exe in "$@"; do
    printf '%s\n' "$exe" "$exe --gtest_shuffle --gtest_repeat=2"
done | xargs -P 4 -d '\n' -n 1 bash -c 'run $0')
[ -n "$failed" ] && echo "$failed"
echo "$# executables, $(grep -c '^FAIL' <<<"$failed") failed runs"
[ -z "$failed" ]
