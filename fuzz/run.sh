#!/usr/bin/env bash
# Builds the fuzz targets (clang, sanitizers, instrumented platform libraries) in
# build-fuzz/ and runs each of them at once for SECONDS (default 600), one core each,
# keeping its corpus in build-fuzz/corpus/TARGET. Prints each target's coverage
# (cov: edges, ft: features) and executions per second at the end; a crash leaves its
# input in build-fuzz/artifacts/ and fails the run.
# Usage: bash fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/ensure-packages.sh"
# libFuzzer and the sanitizers come in the runtime package, which clang only recommends.
ensure_packages "${BUILD_PACKAGES[@]}" clang libclang-rt-dev

seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(mapfile_fuzz textline_fuzz keyscript_fuzz keydecoder_fuzz dosview_fuzz)

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORLAN_FUZZ=ON -DQUORLAN_TESTS=OFF -DQUORLAN_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" make-sample-maps >/dev/null

# Seeds: real map files for the map reader, the key script examples of the README.
corpus="$build/corpus"
mkdir -p "$corpus" "$build/artifacts" "$build/logs"
for target in "${targets[@]}"; do mkdir -p "$corpus/$target"; done
if [ -d "$corpus/mapfile_fuzz" ] && [ -z "$(ls -A "$corpus/mapfile_fuzz")" ]; then
    seeds=$(mktemp -d)
    "$build/tools/make-sample-maps" "$seeds" >/dev/null
    find "$seeds" -iname '*.pud' -size -20k | head -n 4 | while read -r map; do cp "$map" "$corpus/mapfile_fuzz/"; done
    rm -rf "$seeds"
fi
if [ -d "$corpus/keyscript_fuzz" ] && [ -z "$(ls -A "$corpus/keyscript_fuzz")" ]; then
    printf '%s' 'Down Down "text" Enter Esc' >"$corpus/keyscript_fuzz/readme"
    printf '%s' 'Down+Down+Down key:0 ext:72 Alt-X F10 Ctrl-Break "\"q\\"' >"$corpus/keyscript_fuzz/tokens"
fi

pids=()
for target in "${targets[@]}"; do
    "$build/fuzz/$target" "$corpus/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" >"$build/logs/$target.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    wait "${pids[$i]}" || status=1
done

printf '%-18s %8s %8s %10s  %s\n' target cov ft exec/s result
for target in "${targets[@]}"; do
    log="$build/logs/$target.log"
    line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -n 1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
    rate=$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$log")
    result=clean
    grep -q 'ERROR: libFuzzer\|ERROR: AddressSanitizer\|runtime error:' "$log" && result="FAILED (see $log)"
    printf '%-18s %8s %8s %10s  %s\n' "$target" "${cov:-?}" "${ft:-?}" "${rate:-?}" "$result"
done
exit $status
