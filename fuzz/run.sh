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
[ ${#targets[@]} -gt 0 ] || targets=(mapfile_fuzz textline_fuzz keyscript_fuzz keydecoder_fuzz dosview_fuzz
    mapgrid_fuzz termreplies_fuzz config_fuzz screenwriter_fuzz)

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORLAN_FUZZ=ON -DQUORLAN_TESTS=OFF -DQUORLAN_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" make-sample-maps >/dev/null

# Seeds: real map files for the map readers, the key script examples of the README.
corpus="$build/corpus"
mkdir -p "$corpus" "$build/artifacts" "$build/logs"
for target in "${targets[@]}"; do mkdir -p "$corpus/$target"; done
for target in mapfile_fuzz mapgrid_fuzz; do
    if [ -d "$corpus/$target" ] && [ -z "$(ls -A "$corpus/$target")" ]; then
        seeds=$(mktemp -d)
        "$build/tools/make-sample-maps" "$seeds" >/dev/null
        find "$seeds" -iname '*.pud' -size -20k | head -n 4 | while read -r map; do cp "$map" "$corpus/$target/"; done
        rm -rf "$seeds"
    fi
done
# Terminal answers as kitty and xterm give them (after a split byte and a window of
# 100 x 30 cells, 1000 x 600 pixels); configuration lines as users write them.
if [ -d "$corpus/termreplies_fuzz" ] && [ -z "$(ls -A "$corpus/termreplies_fuzz")" ]; then
    printf '\x20\x64\x00\x1e\x00\xe8\x03\x58\x02\x1b_Gi=31;OK\x1b\\\x1b[4;600;1000t\x1b[?1;0;256S\x1b[?62;4;22c' \
        >"$corpus/termreplies_fuzz/kitty"
    printf '\x05\x50\x00\x19\x00\x00\x00\x00\x00\x1b[4;60000;60000t\x1b[?63;1;4c' >"$corpus/termreplies_fuzz/huge"
fi
if [ -d "$corpus/config_fuzz" ] && [ -z "$(ls -A "$corpus/config_fuzz")" ]; then
    printf '/usr/bin/vi\r\n' >"$corpus/config_fuzz/path"
    printf '\xef\xbb\xbfC:\\WINDOWS\\NOTEPAD.EXE\r\n' >"$corpus/config_fuzz/bom"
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
