#!/usr/bin/env bash
# One browse-mode key in each way of showing mode 13h, in a real terminal: block
# symbols in an 80 x 25 tmux pane, sixel in xterm as a VT340 and the kitty protocol in
# kitty (both 80 x 26 on a virtual X display, where the picture gets scale 2). Then
# chafa's own command-line tool converting one browse frame to the same three forms.
#
#   bash bench/graphics.sh            # KEYS=160 browse keys per terminal
#
# Prints the figures on standard output; progress on standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
keys=${KEYS:-160}
say() { echo "$*" >&2; }

source "$root/scripts/ensure-packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" tmux xvfb xterm kitty fonts-dejavu-core chafa hyperfine

say "Building (RelWithDebInfo, no sanitizers) in $build ..."
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLAN_BENCH=ON -DQUORLAN_TESTS=OFF >/dev/null
cmake --build "$build" --target quorlan make-sample-maps graphics-present >/dev/null
bench="$build/bench/graphics-present"

work=$(mktemp -d "${TMPDIR:-/tmp}/quorlan-graphics-bench.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    tmux -L "graphics-bench-$$" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$build/tools/make-sample-maps" "$work/maps" --editor /bin/true >/dev/null

# Waits for FILE to be written (the benchmark's results) for at most 120 s.
wait_for_file() {
    for _ in $(seq 1200); do
        [ -s "$1" ] && sleep 0.2 && return 0
        sleep 0.1
    done
    echo "no results in $1" >&2
    return 1
}

say "symbols under tmux ..."
tmux -L "graphics-bench-$$" -f /dev/null new-session -d -s main -x 80 -y 25 -c "$work/maps" \
    "'$bench' symbols $keys >/dev/null 2>'$work/symbols.txt'; sleep 1"
wait_for_file "$work/symbols.txt"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

say "sixel in xterm ..."
xterm -geometry 80x26+0+0 -fa 'DejaVu Sans Mono' -fs 12 -xrm 'XTerm*decTerminalID: vt340' \
    -xrm 'XTerm*numColorRegisters: 256' -e bash -c "cd '$work/maps' && '$bench' sixel $keys >/dev/null 2>'$work/sixel.txt'" &
pids+=($!)
wait_for_file "$work/sixel.txt"

say "kitty ..."
LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o initial_window_width=80c -o initial_window_height=26c -o font_size=11 \
    -o remember_window_size=no bash -c "cd '$work/maps' && '$bench' kitty $keys >/dev/null 2>'$work/kitty.txt'" \
    >/dev/null 2>&1 &
pids+=($!)
wait_for_file "$work/kitty.txt" || echo "kitty: no results (it could not start here)" >"$work/kitty.txt"

say "chafa's own tool ..."
echo 'g Down Down Esc Esc' >"$work/keys"
(cd "$work/maps" && QUORLAN_DISPLAY=headless QUORLAN_KEYS="$work/keys" QUORLAN_SNAPSHOTS="$work/frames" \
    "$build/manager/quorlan" >/dev/null)
frame=$(ls "$work"/frames/*.png | tail -n 1)

echo "## One browse key, $keys keys per terminal (load average $(cut -d' ' -f1-3 /proc/loadavg))"
echo
for mode in symbols sixel kitty; do
    echo '```'
    cat "$work/$mode.txt"
    echo '```'
done
echo
echo "## chafa $(chafa --version | head -n 1 | awk '{print $3}') converting one browse frame ($(basename "$frame"), 320 x 200) to 80 x 25 cells"
echo
echo "| form | bytes | time (process, PNG load included) |"
echo "|---|---|---|"
for form in "sixels" "kitty" "symbols -c full --symbols block+space+solid"; do
    bytes=$(chafa -f $form -s 80x25 "$frame" | wc -c)
    time=$(hyperfine -N -w 3 -r 30 --export-json "$work/h.json" "chafa -f $form -s 80x25 $frame" >/dev/null 2>&1 &&
        python3 -c "import json; r = json.load(open('$work/h.json'))['results'][0]; print(f\"{r['mean'] * 1000:.1f} ms ± {r['stddev'] * 1000:.1f}\")")
    echo "| chafa -f $form | $bytes | $time |"
done
start=$(hyperfine -N -w 3 -r 30 --export-json "$work/h.json" "chafa --version" >/dev/null 2>&1 &&
    python3 -c "import json; r = json.load(open('$work/h.json'))['results'][0]; print(f\"{r['mean'] * 1000:.1f} ms\")")
echo "| chafa --version (process start alone) | | $start |"
