#!/usr/bin/env bash
# Times `brindex /f` over 10,000 generated maps beside minimal-lister, which opens each
# file, reads the same 32 bytes and writes the same lines, and prints both times and
# their ratio. Both are measured in one run (hyperfine when it is installed, else a
# loop timed with date +%s%N), with standard input and output on /dev/null as
# hyperfine has them: this measures the listing, not a terminal drawing progress names.
#
#   bash bench/run_lister_bench.sh            # MAPS=10000 RUNS=10 by default
#   MAPS=2000 RUNS=5 BUILD_DIR=/tmp/b bash bench/run_lister_bench.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
maps_count=${MAPS:-10000}
runs=${RUNS:-10}

echo "Building (RelWithDebInfo, no sanitizers) in $build ..."
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLAN_BENCH=ON -DQUORLAN_TESTS=OFF >/dev/null
cmake --build "$build" --target brindex minimal-lister make-sample-maps >/dev/null

brindex="$build/lister/brindex"
minimal="$build/bench/minimal-lister"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
maps="$work/maps"
mkdir -p "$maps"

echo "Generating $maps_count maps ..."
"$build/tools/make-sample-maps" --many "$maps_count" "$maps" >/dev/null
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-851169600}
cd "$maps"

# Both must write the same listing, or the comparison means nothing.
env -u QUORLAN_DISPLAY "$brindex" /f </dev/null >/dev/null 2>&1
"$minimal" MINIMAL.TXT
if cmp -s BRINDEX.TXT MINIMAL.TXT; then
    echo "Listings identical: $(wc -l <BRINDEX.TXT) lines, $(wc -c <BRINDEX.TXT) bytes"
else
    echo "warning: the two listings differ" >&2
fi

brindex_cmd="env -u QUORLAN_DISPLAY $brindex /f"
minimal_cmd="$minimal MINIMAL.TXT"

if command -v hyperfine >/dev/null 2>&1; then
    csv="$work/times.csv"
    hyperfine --warmup 1 --runs "$runs" --export-csv "$csv" --command-name "brindex /f" "$brindex_cmd" \
        --command-name "minimal-lister" "$minimal_cmd" >&2
    brindex_ms=$(awk -F, '$1 == "brindex /f" { printf "%.1f", $2 * 1000 }' "$csv")
    minimal_ms=$(awk -F, '$1 == "minimal-lister" { printf "%.1f", $2 * 1000 }' "$csv")
    method="hyperfine, mean of $runs runs after 1 warm-up"
else
    mean_ms() {  # mean wall time in ms of $runs runs of the command "$@"
        local total=0 start end
        for ((i = 0; i < runs; i++)); do
            start=$(date +%s%N)
            "$@" </dev/null >/dev/null 2>&1
            end=$(date +%s%N)
            total=$((total + end - start))
        done
        awk -v ns="$total" -v n="$runs" 'BEGIN { printf "%.1f", ns / n / 1e6 }'
    }
    $brindex_cmd </dev/null >/dev/null 2>&1  # warm-up
    $minimal_cmd </dev/null >/dev/null 2>&1
    brindex_ms=$(mean_ms $brindex_cmd)
    minimal_ms=$(mean_ms $minimal_cmd)
    method="date +%s%N loop, mean of $runs runs after 1 warm-up"
fi

echo "Maps: $maps_count ($method)"
echo "brindex /f:      $brindex_ms ms"
echo "minimal-lister:  $minimal_ms ms"
awk -v a="$brindex_ms" -v b="$minimal_ms" 'BEGIN { printf "Ratio:           %.2f\n", a / b }'
