#!/usr/bin/env bash
# Browse-mode keys of the real program in real terminals: block symbols in an 80 x 25
# tmux pane, sixel in xterm as a VT340 and the kitty protocol in kitty (both 80 x 26 on
# a virtual X display, where the picture gets scale 2). Quorlan runs as a user runs it:
# it probes the terminal itself, takes its colour depth from TERM and COLORTERM as the
# terminal sets them, and waits for the retrace as it always does. The keys are typed
# into the terminal (tmux send-keys; xdotool on the X display), KEYS of them, Down then
# as many Up, one every GAP seconds so that each is drawn before the next comes. The
# bytes a key costs are the program's writes to the terminal (strace, writes only), its
# time the program's CPU time (user + system, from /proc) over the keys.
#
# Then chafa's own command-line tool drawing one browse frame into each terminal, as
# the terminal's size and cell size make it (its bytes through strace, its time by
# hyperfine with chafa's output going to the terminal).
#
# And floors from each key's new frame (the same keys, run headless): for sixel, the
# frame as plain sixel pictures of just the area the key changed, at the scale the
# program's first picture in xterm had (bench/sixel_floor.cpp); for block symbols, the
# CPU time libchafa on one thread takes to draw the whole frame with the program's
# options and colours into a canvas of the pane's size (bench/symbols_floor.cpp), and
# how many threads the program had while it browsed.
#
#   bash bench/graphics.sh            # KEYS=60 GAP=0.15
#
# Prints the figures (Markdown) on standard output; progress on standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
keys=${KEYS:-60}
gap=${GAP:-0.15}
say() { echo "$*" >&2; }

source "$root/scripts/ensure-packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" tmux xvfb xterm kitty fonts-dejavu-core chafa hyperfine strace xdotool procps

say "Building (RelWithDebInfo, no sanitizers) in $build ..."
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLAN_BENCH=ON -DQUORLAN_TESTS=OFF >/dev/null
cmake --build "$build" --target quorlan make-sample-maps sixel-floor symbols-floor >/dev/null
quorlan="$build/manager/quorlan"

work=$(mktemp -d "${TMPDIR:-/tmp}/quorlan-graphics-bench.XXXXXX")
sock="graphics-bench-$$"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    tmux -L "$sock" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$build/tools/make-sample-maps" "$work/maps" --editor /bin/true >/dev/null
maps=$(find "$work/maps" -maxdepth 1 -iname '*.pud' | wc -l)
((keys / 2 < maps)) || { say "KEYS must be less than twice the $maps maps"; exit 2; }

# One browse frame for chafa: the headless run's last picture after two Downs.
echo 'g Down Down Esc Esc' >"$work/frame-keys"
(cd "$work/maps" && QUORLAN_DISPLAY=headless QUORLAN_KEYS="$work/frame-keys" QUORLAN_SNAPSHOTS="$work/frames" \
    "$quorlan" >/dev/null)
frame=$(ls "$work"/frames/*.png | tail -n 1)
# Each key's frame, for the floors: the keys the terminals get.
echo "g $(printf 'Down %.0s' $(seq $((keys / 2))))$(printf 'Up %.0s' $(seq $((keys - keys / 2))))Esc Esc" >"$work/browse-keys"
(cd "$work/maps" && QUORLAN_DISPLAY=headless QUORLAN_KEYS="$work/browse-keys" QUORLAN_SNAPSHOTS="$work/browse-frames" \
    "$quorlan" >/dev/null)

# The program under strace, writes only (filtered in the kernel, so the rest of its
# system calls run at full speed); NAME.trace gets them, NAME.pid its process.
cat >"$work/traced" <<EOF
#!/usr/bin/env bash
name=\$1
shift
echo \$\$ >"$work/\$name.pid"
exec strace --seccomp-bpf -f -qq -s 64 -e trace=write -e signal=none -o "$work/\$name.trace" "\$@"
EOF
chmod +x "$work/traced"

# Bytes written to the terminal (standard output) so far.
written() { awk '/ write\(1, / { n += $NF } END { print n + 0 }' "$work/$1.trace" 2>/dev/null || echo 0; }
# Waits until NAME's writes have stopped growing for a while.
settle() {
    local before after=-1
    for ((i = 0; i < 200; i++)); do
        before=$after
        sleep 0.3
        after=$(written "$1")
        [ "$after" -gt 0 ] && [ "$before" = "$after" ] && return 0
    done
    say "warning: $1 never settled"
}
# The scale of the first whole sixel picture traced as NAME (drawn at the top left,
# 320 frame columns wide): the width in its raster attributes, over 320. (The trace
# shows a write's first 64 bytes.)
sixel_scale() {
    grep -o '\\33\[H\\33P[0-9;]*q\\"1;1;[0-9]*;' "$work/$1.trace" | head -n 1 |
        awk -F';' '{ w = $(NF - 1); if (w % 320 == 0) print w / 320 }' || true
}
# The process of the program traced as NAME: strace's child.
program_pid() { pgrep -P "$(cat "$work/$1.pid")" | head -n 1; }
# CPU time (user + system) in ms of the program traced as NAME: the scheduler's count
# in nanoseconds where the kernel keeps one, else the clock ticks of its user and
# system times (10 ms each, a step as large as a few keys' time).
cpu_ms() {
    local pid
    pid=$(program_pid "$1")
    if [ -r "/proc/$pid/schedstat" ]; then
        awk '{ print $1 / 1e6 }' "/proc/$pid/schedstat"
    else
        awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) * 1000 / hz }' "/proc/$pid/stat"
    fi
}
# The threads the program traced as NAME has now.
threads() { awk '/^Threads:/ { print $2 }' "/proc/$(program_pid "$1")/status"; }
# The value of variable $2 in the environment of the program traced as NAME (empty
# when it has none).
program_env() { tr '\0' '\n' <"/proc/$(program_pid "$1")/environ" | awk -v v="$2" 'index($0, v "=") == 1 { print substr($0, length(v) + 2) }'; }

# One terminal: NAME and a command that types one key into it (its argument).
browse() {
    local name=$1 type=$2 bytes cpu k
    settle "$name"
    $type g
    settle "$name"
    bytes=$(written "$name")
    cpu=$(cpu_ms "$name")
    for ((k = 0; k < keys; k++)); do
        if ((k < keys / 2)); then $type Down; else $type Up; fi
        sleep "$gap"
    done
    settle "$name"
    bytes=$(($(written "$name") - bytes))
    cpu=$(awk -v a="$cpu" -v b="$(cpu_ms "$name")" 'BEGIN { print b - a }')
    # While it still runs: its threads, and the variables its colours come from.
    browse_threads=$(threads "$name")
    browse_term=$(program_env "$name" TERM)
    browse_colorterm=$(program_env "$name" COLORTERM)
    $type Escape
    sleep 0.5
    $type Escape
    row "$name" "$(awk -v b="$bytes" -v k="$keys" 'BEGIN { printf "%.0f", b / k }')" \
        "$(awk -v c="$cpu" -v k="$keys" 'BEGIN { printf "%.2f", c / k }')"
}
rows=()
row() { rows+=("| $1 | $2 | $3 |"); }
floor_rows=()

# chafa's tool in a terminal: a script drawing the frame in FORM once traced (its
# bytes) and then timed, its output going to the terminal.
chafa_rows=()
chafa_script() {  # NAME FORM: prints the script's path
    cat >"$work/chafa-$1.sh" <<EOF
"$work/traced" chafa-$1 chafa -f $2 "$frame"
hyperfine -N --output=inherit -w 3 -r 20 --export-json "$work/chafa-$1.json" "chafa -f $2 $frame" >/dev/null 2>&1
sleep 60
EOF
    echo "$work/chafa-$1.sh"
}
chafa_row() {
    local name=$1 form=$2 time
    for ((i = 0; i < 300; i++)); do
        [ -s "$work/chafa-$name.json" ] && break
        sleep 0.1
    done
    time=$(python3 -c "import json; r = json.load(open('$work/chafa-$name.json'))['results'][0]; print(f\"{r['mean'] * 1000:.1f} ms ± {r['stddev'] * 1000:.1f}\")" 2>/dev/null || echo "-")
    chafa_rows+=("| $name | chafa -f $form | $(written "chafa-$name") | $time |")
}

# --- Symbols under tmux.
say "symbols under tmux ..."
tmux -L "$sock" -f /dev/null new-session -d -s main -x 80 -y 25 -c "$work/maps" "'$work/traced' symbols '$quorlan'"
tmux -L "$sock" set -g status off
tmux_key() { tmux -L "$sock" send-keys -t main "$1"; }
browse symbols tmux_key
# The symbols floor, with the colours the program took from the pane's variables.
read -r symbols_ms symbols_frames chafa_threads < <("$build/bench/symbols-floor" "$browse_term" "$browse_colorterm" \
    80 25 "$work"/browse-frames/*.frame) || true
if [ -n "${symbols_ms:-}" ]; then
    floor_rows+=("| symbols on one thread | $symbols_ms | CPU ms | libchafa on $chafa_threads thread, $symbols_frames frames, TERM=$browse_term COLORTERM=$browse_colorterm; quorlan had $browse_threads thread(s) while browsing |")
else
    say "warning: symbols-floor failed: the symbols floor is not measured"
fi
tmux -L "$sock" new-session -d -s chafa -x 80 -y 25 -c "$work/maps" "bash '$(chafa_script symbols symbols)'"
chafa_row symbols symbols

# --- Sixel in xterm and the kitty protocol in kitty, on a virtual display.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
x_key() { xdotool key "$1"; }
# Starts terminal NAME with the command after it and gives it the keyboard.
x_terminal() {
    local name=$1 pid window
    shift
    "$@" &
    pid=$!
    pids+=("$pid")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] || { say "$name: no window"; return 1; }
    xdotool windowfocus --sync "$window" 2>/dev/null
}
xterm_command=(xterm -geometry 80x26+0+0 -fa 'DejaVu Sans Mono' -fs 12 -xrm 'XTerm*decTerminalID: vt340'
    -xrm 'XTerm*numColorRegisters: 256')
kitty_command=(env LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o initial_window_width=80c
    -o initial_window_height=26c -o font_size=11 -o remember_window_size=no)

say "sixel in xterm ..."
if x_terminal sixel "${xterm_command[@]}" -e bash -c "cd '$work/maps' && '$work/traced' sixel '$quorlan'; sleep 60"; then
    browse sixel x_key
    scale=$(sixel_scale sixel)
    [ -n "$scale" ] && read -r floor_bytes floor_keys < <("$build/bench/sixel-floor" "$scale" "$work"/browse-frames/*.frame) || true
    if [ -n "${floor_keys:-}" ]; then
        # Per key typed, as the program's bytes are: a key that changed nothing costs 0.
        ((floor_keys == keys)) || say "warning: $floor_keys of the $keys keys changed the headless frame"
        floor_rows+=("| sixel changed area | $(awk -v b="$floor_bytes" -v n="$floor_keys" -v k="$keys" 'BEGIN { printf "%.0f", b * n / k }') | bytes | scale $scale |")
    else
        say "warning: no whole sixel picture in the trace, or sixel-floor failed: the sixel floor is not measured"
    fi
    x_terminal chafa-sixels "${xterm_command[@]}" -e bash "$(chafa_script sixels sixels)" &&
        chafa_row sixels sixels
fi

say "kitty ..."
if x_terminal kitty "${kitty_command[@]}" bash -c "cd '$work/maps' && '$work/traced' kitty '$quorlan'; sleep 60" \
    2>/dev/null; then
    browse kitty x_key
    x_terminal chafa-kitty "${kitty_command[@]}" bash "$(chafa_script kitty kitty)" 2>/dev/null &&
        chafa_row kitty kitty
fi

echo "## Browse keys in real terminals: $keys keys, one each $gap s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
echo
echo "| terminal's protocol | bytes per key | CPU per key (ms) |"
echo "|---|---:|---:|"
printf '%s\n' "${rows[@]}"
echo
echo "## chafa $(chafa --version | head -n 1 | awk '{print $3}') drawing one browse frame ($(basename "$frame"), 320 x 200) in the same terminals"
echo
echo "| terminal | form | bytes | time (process, PNG load included) |"
echo "|---|---|---:|---|"
printf '%s\n' "${chafa_rows[@]}"
if ((${#floor_rows[@]} > 0)); then
    echo
    echo "## Floors of a browse key: each key's changed area as plain sixel pictures, libchafa on one thread drawing each key's frame"
    echo
    echo "| floor | per key | unit | measured with |"
    echo "|---|---:|---|---|"
    printf '%s\n' "${floor_rows[@]}"
fi
