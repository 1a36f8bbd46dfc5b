#!/usr/bin/env bash
# What the programs cost against the least a program can do for the same result, all
# measured in one run and printed as one table (Markdown) on standard output:
#
#   - quorlan start-up with 1000 maps and their companions (headless, key script Esc):
#     system calls (strace -f -c) and CPU (user + sys), against minimal-startup: it
#     reads the folder once, sorts its names into byte order, works out the DOS names
#     of the first 1000 maps from the whole folder (groups of one base in any case, a
#     hash set of the names taken, aliases given in byte order of the bases until
#     every map shown has its name), reads each of those maps' first 128 bytes, finds
#     their companions among their group's DOS names and sorts the catalogue as
#     quorlan does (`minimal-startup --names` prints its rows);
#   - brindex /f with 10,000 maps: system calls and time, against minimal-lister;
#   - linear or not: the time per file of brindex /f and of quorlan's start-up
#     (headless) at 100,000 files against 10,000, with 8.3 names and with long names
#     that share a prefix (all aliased, one alias prefix), and both programs' times with
#     100,000 such long names against their floors;
#   - instructions per file for naming the folder (callgrind over naming-cost, which
#     names N names in memory, counting View::finish and the look-up that gives every
#     alias not given yet) at 10,000, 50,000 and
#     100,000 names, 8.3 and long: 100,000 against 10,000 (flat or not), and the same
#     for the one erase it makes from the named view (a look-up among the sorted
#     names: growing as log n, at most 1.25 times);
#   - one Del with 100,000 maps (8.3 names, half and half, long names): the program's
#     erase (erase-cost: the DOS erase service by the map's DOS name, view lookup and
#     update included, timed in the process) against lstat(2) and unlink(2) of another
#     map of the same folder (the floor: a Del must see that the file is no read-only
#     one or link first), in turns, the medians of 100 each;
#   - peak memory (max RSS, /usr/bin/time -v) of both programs and both floors with
#     1,000, 10,000 and 50,000 maps in the folder, and the growth per file;
#   - bytes sent to the terminal per screen change (one Down, no scroll; PgDn after
#     Down; Down on the last row; the print question and back; the description viewer
#     and back; R, the reload, to its summary and a second later to the main screen
#     again) against curses-screens, a small curses program drawing the same cells,
#     each in an 80 x 25 tmux pane with TERM=xterm-256color (whose terminfo has the
#     erases and repeat that curses uses), recorded by script(1); quorlan once with
#     16/256 colours and once with COLORTERM=truecolor;
#   - brindex /f with 50,000 maps into such a pane: the file names it shows, against
#     one a frame, and the bytes it sends; the same for quorlan's start-up with 1000
#     maps (the names it shows while loading, and the bytes before its main screen);
#   - where Xvfb, xterm and kitty are there: bench/graphics.sh (browse keys of the real
#     program with block symbols, sixel and kitty), its bytes and CPU per key against
#     chafa's tool drawing one whole frame in the same terminal, kitty's bytes
#     against each key's new frame as one palette PNG (base64), and sixel's against
#     each key's changed area as plain sixel pictures, and the CPU of a symbols key
#     against libchafa on one thread drawing its frame; its own tables follow.
#
#   bash bench/run.sh                 # ROUNDS=5 rounds of RUNS=10 timed runs per command
#   RUNS=5 ROUNDS=3 BUILD_DIR=/tmp/b bash bench/run.sh
#
# Progress goes to standard error. The maps (about 2 GB for 50,000) are generated in a
# temporary folder (TMPDIR) and removed at the end; the folders of 100,000 are hard
# links to them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-10}
say() { echo "$*" >&2; }

source "$root/scripts/ensure-packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" tmux strace hyperfine time libncurses-dev bsdutils ncurses-base python3 valgrind

say "Building (RelWithDebInfo, no sanitizers) in $build ..."
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLAN_BENCH=ON -DQUORLAN_TESTS=OFF >/dev/null
cmake --build "$build" --target quorlan brindex make-sample-maps minimal-lister minimal-startup curses-screens \
    naming-cost erase-cost >/dev/null

quorlan="$build/manager/quorlan"
brindex="$build/lister/brindex"
minimal_lister="$build/bench/minimal-lister"
minimal_startup="$build/bench/minimal-startup"
curses_screens="$build/bench/curses-screens"
naming_cost="$build/bench/naming-cost"
erase_cost="$build/bench/erase-cost"

work=$(mktemp -d)
sock="bench-$$"
cleanup() {
    tmux -L "$sock" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# --- The folders: 50,000 generated maps; the other folders hold hard links to them.
# Every folder has a QUORLAN.CFG, so quorlan starts without asking.
say "Generating 50,000 maps ..."
"$build/tools/make-sample-maps" --many 50000 "$work/maps-50000" >/dev/null
# names KIND I: the name of file I (from 1) of a folder of that kind: 8.3 (the first
# 50,000 as generated, then MAQnnnnn.PUD), long names sharing a prefix, or mixed (the
# odd ones 8.3, the even ones long).
names() {
    python3 - "$@" <<'PY'
import sys
kind, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(first, last + 1):
    if kind == "long" or (kind == "mixed" and i % 2 == 0):
        print(f"campaign-map-{i:06d}.pud")
    else:
        print(f"MA{'PQ'[(i - 1) // 50000]}{(i - 1) % 50000 + 1:05d}.PUD")
PY
}
# link KIND FOLDER I...: file I of the folder, a hard link to generated map I (mod 50,000).
link() {
    python3 - "$work/maps-50000" "$@" <<'PY'
import os, sys
source, kind, folder = sys.argv[1], sys.argv[2], sys.argv[3]
def name(i):
    if kind == "long" or (kind == "mixed" and i % 2 == 0):
        return f"campaign-map-{i:06d}.pud"
    return f"MA{'PQ'[(i - 1) // 50000]}{(i - 1) % 50000 + 1:05d}.PUD"
os.makedirs(folder, exist_ok=True)
for i in map(int, sys.argv[4:]):
    target = os.path.join(folder, name(i))
    if not os.path.exists(target):
        os.link(os.path.join(source, f"MAP{(i - 1) % 50000 + 1:05d}.PUD"), target)
PY
}
for n in 1000 10000 100000; do link short "$work/maps-$n" $(seq "$n"); done
for n in 10000 100000; do link long "$work/long-$n" $(seq "$n"); done
link mixed "$work/mixed-100000" $(seq 100000)
start="$work/start-1000"  # 1000 maps with companions
mkdir "$start"
(cd "$work/maps-1000" && ls | xargs ln -t "$start")
for ((i = 1; i <= 1000; i++)); do
    printf -v base 'MAP%05d' "$i"
    ((i % 2 == 0)) && : >"$start/$base.TXT"
    ((i % 3 == 0)) && : >"$start/$base.JPG"
    ((i % 7 == 0)) && : >"$start/$base.pcx"
done
for dir in "$work"/maps-* "$work"/long-* "$work"/mixed-* "$start"; do printf '/usr/bin/true\r\n' >"$dir/QUORLAN.CFG"; done
printf 'Esc\n' >"$work/esc.keys"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-851169600}
# Quorlan runs headless (no terminal) with the key script Esc; the variables are
# exported only while quorlan is measured, so every other command runs as itself
# (no env(1) in front of it in the counts).
headless_on() { export QUORLAN_DISPLAY=headless QUORLAN_KEYS="$work/esc.keys"; }
headless_off() { unset QUORLAN_DISPLAY QUORLAN_KEYS; }
headless_off

# --- Helpers.
syscalls() {  # total system calls of the command "$@", children included
    local out="$work/strace.out"
    strace -f -c -o "$out" "$@" </dev/null >/dev/null 2>&1 || true
    awk '$NF == "total" { print $4 }' "$out"
}
max_rss_kb() {  # peak resident set of the command "$@", in KiB: the median of 5 runs
    # (where the heap and the stack land moves a run's figure by a few hundred KiB)
    local out="$work/time.out" run
    local -a peaks=()
    for run in 1 2 3 4 5; do
        /usr/bin/time -v -o "$out" "$@" </dev/null >/dev/null 2>&1 || true
        peaks+=("$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$out")")
    done
    printf '%s\n' "${peaks[@]}" | sort -n | sed -n 3p
}
timed() {  # sets mean_ms_a/b and cpu_ms_a/b (user + sys) of two commands
    # ROUNDS rounds of hyperfine, each with both commands (their order swapped every
    # round), and the median of the rounds' means: a machine whose speed drifts or
    # that is busy for a moment moves both sides alike or one round only.
    local csv="$work/times.csv" rounds=${ROUNDS:-5} round
    local -a wall_a=() wall_b=() cpu_a=() cpu_b=()
    for ((round = 0; round < rounds; round++)); do
        if ((round % 2 == 0)); then
            hyperfine -N --warmup 2 --runs "$1" --export-csv "$csv" --command-name a "$2" --command-name b "$3" >/dev/null 2>&1
        else
            hyperfine -N --warmup 2 --runs "$1" --export-csv "$csv" --command-name b "$3" --command-name a "$2" >/dev/null 2>&1
        fi
        wall_a+=("$(awk -F, '$1 == "a" { printf "%.2f", $2 * 1000 }' "$csv")")
        wall_b+=("$(awk -F, '$1 == "b" { printf "%.2f", $2 * 1000 }' "$csv")")
        cpu_a+=("$(awk -F, '$1 == "a" { printf "%.2f", ($5 + $6) * 1000 }' "$csv")")
        cpu_b+=("$(awk -F, '$1 == "b" { printf "%.2f", ($5 + $6) * 1000 }' "$csv")")
    done
    median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
    mean_ms_a=$(median "${wall_a[@]}")
    mean_ms_b=$(median "${wall_b[@]}")
    cpu_ms_a=$(median "${cpu_a[@]}")
    cpu_ms_b=$(median "${cpu_b[@]}")
}

rows=()
row() {  # measure, ours, theirs, goal: "ratio N" (at most N) or "at most N UNIT" on ours
    rows+=("$1"$'\t'"$2"$'\t'"$3"$'\t'"$4")
}

# --- quorlan start-up.
say "quorlan start-up ..."
cd "$start"
headless_on
"$quorlan" </dev/null >/dev/null 2>&1 || { say "quorlan failed to start in $start"; exit 1; }
row "quorlan start-up, 1000 maps with companions (headless, Esc): system calls" \
    "$(syscalls "$quorlan")" "$(syscalls "$minimal_startup")" "ratio 1.2"
timed "$runs" "$quorlan" "$minimal_startup"
row "the same: CPU (user + sys), ms" "$cpu_ms_a" "$cpu_ms_b" "ratio 1.2"
headless_off

# --- brindex /f.
say "brindex /f ..."
cd "$work/maps-10000"
"$brindex" /f </dev/null >/dev/null 2>&1
"$minimal_lister" MINIMAL.TXT
cmp -s BRINDEX.TXT MINIMAL.TXT || say "warning: brindex and minimal-lister wrote different listings"
row "brindex /f, 10,000 maps: system calls" \
    "$(syscalls "$brindex" /f)" "$(syscalls "$minimal_lister" MINIMAL.TXT)" "ratio 1.2"
timed "$runs" "$brindex /f" "$minimal_lister MINIMAL.TXT"
row "the same: time, ms" "$mean_ms_a" "$mean_ms_b" "ratio 1.2"
# Linear or not: from 10,000 maps on, where the start of a process no longer counts.
per_map() {  # per_map FOLDER-PREFIX COMMAND FLOOR: sets per_map to the time per file (us)
    # at 10,000 and 100,000, and at_most to the times (ms) of COMMAND and FLOOR at 100,000
    per_map=()
    local n
    for n in 10000 100000; do
        cd "$work/$1-$n"
        ROUNDS=3 timed 3 "$2" "$3"
        per_map+=("$(awk -v ms="$mean_ms_a" -v n="$n" 'BEGIN { printf "%.2f", ms * 1000 / n }')")
    done
    at_most=("$mean_ms_a" "$mean_ms_b")
}
say "linear or not ..."
per_map maps "$brindex /f" "$minimal_lister MINIMAL.TXT"
row "brindex /f: time per map (us), 100,000 maps against 10,000 (linear)" "${per_map[1]}" "${per_map[0]}" "ratio 1.2"
per_map long "$brindex /f" "$minimal_lister MINIMAL.TXT"
row "the same with long names sharing a prefix" "${per_map[1]}" "${per_map[0]}" "ratio 1.2"
row "brindex /f, 100,000 long names sharing a prefix: time, ms, against minimal-lister" \
    "${at_most[0]}" "${at_most[1]}" "ratio 1.2"
headless_on
per_map maps "$quorlan" "$minimal_startup"
row "quorlan start-up (headless): time per file (us), 100,000 against 10,000" "${per_map[1]}" "${per_map[0]}" "ratio 1.2"
per_map long "$quorlan" "$minimal_startup"
headless_off
row "the same with long names sharing a prefix" "${per_map[1]}" "${per_map[0]}" "ratio 1.2"
row "quorlan start-up (headless), 100,000 long names sharing a prefix: time, ms, against minimal-startup" \
    "${at_most[0]}" "${at_most[1]}" "ratio 1.2"

# --- Naming the folder in memory: instructions per file (View::finish and the aliases given after).
say "instructions for naming ..."
instructions() {  # N KIND FUNCTION...: the instructions naming-cost spends in those of View
    local n=$1 kind=$2 toggles=() f
    shift 2
    for f in "$@"; do toggles+=(--toggle-collect="platform::dosview::View::$f*"); done
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "${toggles[@]}" "$naming_cost" "$n" "$kind" 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }'
}
# The whole naming: the view named, and every alias given (naming-cost asks for one by
# its base, which gives the aliases not given yet).
instructions_per_name() { awk -v i="$(instructions "$1" "$2" finish findDosBase)" -v n="$1" 'BEGIN { printf "%.0f", i / n }'; }
for kind in short long; do
    declare -a per_name=()
    for n in 10000 50000 100000; do per_name+=("$(instructions_per_name "$n" "$kind")"); done
    label=$([ "$kind" = short ] && echo 8.3 || echo "long shared-prefix")
    row "instructions a file naming $label names (10,000 / 50,000 / 100,000: $(IFS=/ && echo "${per_name[*]}")), 100,000 against 10,000" \
        "${per_name[2]}" "${per_name[0]}" "ratio 1.2"
    unset per_name
    # The one erase naming-cost makes once the folder is named: a look-up of the name
    # among the sorted ones and nothing that grows with the folder beyond it, so at
    # most the growth of log n, log(100,000) / log(10,000) = 1.25.
    row "instructions of one erase from the view of $label names (View::remove), 100,000 names against 10,000 (a look-up: log n)" \
        "$(instructions 100000 "$kind" remove)" "$(instructions 10000 "$kind" remove)" "ratio 1.25"
done

# --- One Del with 100,000 maps: the program's erase against the look and the unlink
# (medians of 100 each, the median of ROUNDS runs); the erased files are linked again
# afterwards.
say "one Del ..."
for kind in short mixed long; do
    folder=$([ "$kind" = short ] && echo maps || echo "$kind")-100000
    # 200 files spread over the folder: the odd ones the program's, the even ones the floor's.
    picks=($(seq 237 500 100000))
    mapfile -t victims < <(for i in "${picks[@]}"; do names "$kind" "$i" "$i"; done)
    declare -a ours=() floors=()
    for ((round = 0; round < ${ROUNDS:-5}; round++)); do
        program_order=()
        for ((i = 0; i < ${#victims[@]}; i += 2)); do program_order+=("${victims[i]}"); done
        for ((i = 1; i < ${#victims[@]}; i += 2)); do program_order+=("${victims[i]}"); done
        read -r program unlinked < <(cd "$work/$folder" && "$erase_cost" "${program_order[@]}")
        ours+=("$program")
        floors+=("$unlinked")
        link "$kind" "$work/$folder" "${picks[@]}"
    done
    median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    label=$([ "$kind" = short ] && echo "8.3 names" || { [ "$kind" = mixed ] && echo "half 8.3, half long" || echo "long names sharing a prefix"; })
    row "one Del with 100,000 maps, $label: ms, against lstat(2) and unlink(2)" "$(median "${ours[@]}")" "$(median "${floors[@]}")" "ratio 1.2"
    unset ours floors
done

# --- Peak memory.
say "peak memory ..."
for prog in brindex quorlan; do
    declare -A rss=()
    for n in 1000 10000 50000; do
        cd "$work/maps-$n"
        if [ "$prog" = brindex ]; then
            ours=$(max_rss_kb "$brindex" /f)
            theirs=$(max_rss_kb "$minimal_lister" MINIMAL.TXT)
        else
            ours=$(headless_on && max_rss_kb "$quorlan")
            theirs=$(max_rss_kb "$minimal_startup")
        fi
        rss[$n]=$ours
        row "peak memory (MiB), $prog with $n maps in the folder" \
            "$(awk -v k="$ours" 'BEGIN { printf "%.1f", k / 1024 }')" \
            "$(awk -v k="$theirs" 'BEGIN { printf "%.1f", k / 1024 }')" "at most 8"
    done
    row "growth of $prog's peak memory per file, 1,000 to 50,000 (bytes)" \
        "$(awk -v a="${rss[1000]}" -v b="${rss[50000]}" 'BEGIN { printf "%.1f", (b - a) * 1024 / 49000 }')" "-" "below 40"
    unset rss
done

# --- Terminal bytes per key.
say "terminal bytes per key ..."
snaps="$work/snapshots"
mkdir "$snaps"
# The map the keys end on has a description, for the viewer.
printf 'A map of rivers and hills.\r\nTwo players start at opposite corners.\r\n' >"$start/MAP00023.TXT"
printf 'Down PgDn Down P N Enter Esc R Esc\n' >"$work/keys"
(cd "$start" && QUORLAN_DISPLAY=headless QUORLAN_KEYS="$work/keys" QUORLAN_SNAPSHOTS="$snaps" "$quorlan" </dev/null >/dev/null 2>&1)
# A snapshot is taken at every key read (an extended key is two reads) and pause: the
# last ten different screens in turn are the main screen before and after each of the
# keys, the question, the main screen again, the viewer, the main screen again, the
# reload's summary (its pause of a second) and the main screen once more.
screens=()
for scr in "$snaps"/[0-9]*.scr; do
    [ ${#screens[@]} -gt 0 ] && cmp -s "$scr" "${screens[-1]}.scr" && continue
    screens+=("${scr%.scr}")
done
# (The first ones are the start-up's text screens.)
[ ${#screens[@]} -ge 10 ] || say "warning: ${#screens[@]} different screens, fewer than 10"
screens=("${screens[@]: -10}")
# The reload's summary leaves the cursor at the start of the line below its text; the
# main screen follows it after its second without a key.
summary_row=$(awk 'NF { last = NR } END { print last + 1 }' "${screens[8]}.txt")
peer_screens=("${screens[@]:0:8}" "${screens[8]}@1,$summary_row" "+${screens[9]}")

tmux -L "$sock" -f /dev/null new-session -d -s idle -x 80 -y 25
tmux -L "$sock" set -g default-terminal xterm-256color
tmux -L "$sock" set -g status off
pane() {  # pane NAME COLORTERM COMMAND...: the command under script(1) in an 80 x 25 pane
    local name=$1 colorterm=$2
    shift 2
    tmux -L "$sock" new-session -d -s "$name" -x 80 -y 25 -c "$start" \
        env -u COLORTERM ${colorterm:+COLORTERM=$colorterm} LC_ALL=C.UTF-8 script -q -f -c "$*" "$work/$name.rec"
}
bytes() { stat -c %s "$work/$1.rec" 2>/dev/null || echo 0; }
shows() { tmux -L "$sock" capture-pane -p -t "$1" | grep -q -- "$2"; }
settle() {  # waits until pane $1 shows text $2 and its recording stops growing
    local before after
    for ((i = 0; i < 100; i++)); do shows "$1" "$2" && break; sleep 0.1; done
    shows "$1" "$2" || { say "warning: $1 never showed '$2'"; return; }
    after=$(bytes "$1")
    while :; do
        sleep 0.3
        before=$after
        after=$(bytes "$1")
        [ "$before" = "$after" ] && break
    done
}
same_cells() {  # warns when the captures $2 and $3 do not show the same cells
    # (a blank's foreground, which nothing shows, aside); $1 says when they were taken
    python3 "$root/bench/same_cells.py" "$2" "$3" 2>"$work/difference" ||
        say "warning: $1 the two panes differ: $(cat "$work/difference")"
}
# The same program with 24-bit colour (exact VGA colours, longer colour codes) is
# measured beside it; curses has no 24-bit colour on this terminal type.
pane quorlan "" "$quorlan"
pane quorlan24 truecolor "$quorlan"
pane curses "" "$curses_screens ${peer_screens[*]}"
panes=(quorlan quorlan24 curses)
for name in "${panes[@]}"; do settle "$name" "   1/1000"; done
keys=(Down PgDn Down P N Enter Escape R)
# What each key's screen is called and shows once drawn; a key that passes through
# screens has a name and a text for each, separated by "|", and is measured on each.
labels=("one Down, no scroll" "PgDn after Down" "Down on the last row" "the print question"
    "back from the question" "the description viewer" "back from the viewer"
    "R (reload) to its summary|R: the main screen again, a second later")
counters=("   2/1000" "  22/1000" "  23/1000" "print the PUD directory" "  23/1000" "rivers and hills" "  23/1000"
    " Done\.|  23/1000")
for k in "${!keys[@]}"; do
    IFS='|' read -r -a names <<<"${labels[$k]}"
    IFS='|' read -r -a stages <<<"${counters[$k]}"
    declare -A sent=()
    for name in "${panes[@]}"; do
        before=$(bytes "$name")
        tmux -L "$sock" send-keys -t "$name" "${keys[$k]}"
        for stage in "${!stages[@]}"; do
            settle "$name" "${stages[$stage]}"
            sent[$name.$stage]=$(($(bytes "$name") - before))
            before=$(bytes "$name")
            tmux -L "$sock" capture-pane -e -p -t "$name" >"$work/$name.$stage.cells"
        done
    done
    for stage in "${!stages[@]}"; do
        same_cells "after ${names[$stage]}" "$work/quorlan.$stage.cells" "$work/curses.$stage.cells"
        row "terminal bytes, ${names[$stage]} (against ncurses)" "${sent[quorlan.$stage]}" "${sent[curses.$stage]}" "ratio 1.0"
        row "the same, quorlan in 24-bit colour" "${sent[quorlan24.$stage]}" "${sent[curses.$stage]}" "ratio 1.0"
    done
    unset sent
done
for name in "${panes[@]}"; do tmux -L "$sock" send-keys -t "$name" Escape; done

# --- brindex /f into a real terminal: the file names it shows as it goes reach the
# terminal at most once a frame (70 a second), whatever the folder holds.
say "brindex /f in a terminal ..."
rm -f "$work/maps-50000/BRINDEX.TXT"
started=$(date +%s%N)
tmux -L "$sock" new-session -d -s brindex -x 80 -y 25 -c "$work/maps-50000" \
    env LC_ALL=C.UTF-8 script -q -f -c "$brindex /f" "$work/brindex.rec"
# The pane goes when the program ends.
for ((i = 0; i < 600; i++)); do tmux -L "$sock" has-session -t brindex 2>/dev/null || break; sleep 0.1; done
tmux -L "$sock" has-session -t brindex 2>/dev/null && say "warning: brindex /f never ended in the terminal"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
names=$(grep -ao 'MAP[0-9]*\.PUD' "$work/brindex.rec" | wc -l)
row "brindex /f in a terminal, 50,000 maps: file names shown, against frames in its run" \
    "$names" "$((elapsed_ms * 70 / 1000 + 1))" "ratio 1.0"
row "the same: bytes sent to the terminal" "$(bytes brindex)" "-" "at most 8000 bytes"

# --- quorlan's start-up into a real terminal (1000 maps, as many as it loads): the
# names of the maps it loads reach the terminal at most once a frame too, and the last
# one always; the frames are those of the loading, up to "Loaded", timed by script(1).
say "quorlan start-up in a terminal ..."
tmux -L "$sock" new-session -d -s startup -x 80 -y 25 -c "$start" \
    env LC_ALL=C.UTF-8 script -q -f -T "$work/startup.timing" -c "$quorlan" "$work/startup.rec"
for ((i = 0; i < 600; i++)); do shows startup "   1/1000 " && break; sleep 0.05; done
shows startup "   1/1000 " || say "warning: quorlan's main screen never showed in the terminal"
read -r names frames sent < <(python3 - "$work/startup.rec" "$work/startup.timing" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
data = data[data.index(b"\n") + 1:]  # script(1)'s own first line
lines = data[:data.find(b"\x1b[?1049h")]  # what comes before the full screen
loaded, at, seconds = lines.find(b"Loaded"), 0, 0.0
for line in open(sys.argv[2]):
    delay, size = line.split()
    seconds += float(delay)
    at += int(size)
    if at > loaded:
        break
print(len(re.findall(rb"MAP\d{5}\.PUD", lines)), int(seconds * 70) + 1, len(lines))
PY
)
row "quorlan start-up in a terminal, 1000 maps: map names shown while loading, against frames of the loading" \
    "$names" "$frames" "ratio 1.0"
row "the same: bytes before the main screen" "$sent" "-" "at most 8000 bytes"
tmux -L "$sock" send-keys -t startup Escape

# --- Pictures in real terminals: bench/graphics.sh, its rows against chafa's tool
# drawing one whole frame in the same terminal (the least a picture of every key could
# cost without sending only what changed).
graphics="$work/graphics.md"
: >"$graphics"
if command -v Xvfb >/dev/null && command -v xterm >/dev/null && command -v kitty >/dev/null; then
    say "pictures in real terminals (bench/graphics.sh) ..."
    # The kitty floor for a key sent as one whole picture: the mean size of each key's
    # new frame as the headless snapshot's palette PNG, in base64 as the protocol
    # carries it, over graphics.sh's keys (KEYS, Down then as many Up) on its maps.
    "$build/tools/make-sample-maps" "$work/pictures" --editor /bin/true >/dev/null
    half=$((${KEYS:-60} / 2))
    echo "g $(printf 'Down %.0s' $(seq "$half"))$(printf 'Up %.0s' $(seq "$half"))Esc Esc" >"$work/picture.keys"
    (cd "$work/pictures" && QUORLAN_DISPLAY=headless QUORLAN_KEYS="$work/picture.keys" \
        QUORLAN_SNAPSHOTS="$work/picture-frames" "$quorlan" </dev/null >/dev/null 2>&1) || true
    png_floor=$(python3 - "$work/picture-frames" <<'PY'
import glob, os, sys
sizes, last = [], None
for frame in sorted(glob.glob(os.path.join(sys.argv[1], "*.frame"))):
    pixels = open(frame, "rb").read()
    if pixels != last and last is not None:  # a key's new frame (the first is g's)
        sizes.append(4 * ((os.path.getsize(frame[: -len(".frame")] + ".png") + 2) // 3))
    last = pixels
print(round(sum(sizes) / len(sizes)) if sizes else "")
PY
)
    BUILD_DIR="$build" bash "$root/bench/graphics.sh" >"$graphics" || say "warning: bench/graphics.sh failed"
    # Its tables: | terminal's protocol | bytes per key | CPU per key (ms) | and
    # | terminal | form | bytes | time (ms ± spread) |, one row per terminal.
    for pair in "symbols symbols block symbols under tmux" "sixel sixels sixel in xterm" "kitty kitty kitty"; do
        read -r ours_name chafa_name label <<<"$pair"
        key=$(awk -F' *[|] *' -v n="$ours_name" 'NF == 5 && $2 == n { print $3, $4 }' "$graphics" | head -n 1)
        frame=$(awk -F' *[|] *' -v n="$chafa_name" 'NF == 6 && $2 == n { split($5, t, " "); print $4, t[1] }' "$graphics" | head -n 1)
        [ -n "$key" ] && [ -n "$frame" ] || { say "warning: no $label row in graphics.sh's tables"; continue; }
        read -r key_bytes key_ms <<<"$key"
        read -r frame_bytes frame_ms <<<"$frame"
        row "browse key, $label: bytes, against chafa's whole frame" "$key_bytes" "$frame_bytes" "ratio 1.2"
        [ "$ours_name" = kitty ] && [ -n "$png_floor" ] &&
            row "the same against each key's new frame as one palette PNG in base64" "$key_bytes" "$png_floor" "ratio 1.2"
        if [ "$ours_name" = sixel ]; then
            # Its floor table: | floor | per key | unit | measured with |.
            read -r changed_bytes changed_scale < <(awk -F' *[|] *' '$2 == "sixel changed area" { split($5, w, " "); print $3, w[2] }' "$graphics" |
                head -n 1) || true
            if [ -n "${changed_bytes:-}" ]; then
                row "the same against each key's changed area as plain sixel pictures (scale $changed_scale)" \
                    "$key_bytes" "$changed_bytes" "ratio 1.2"
            else
                say "warning: no sixel floor in graphics.sh's tables"
            fi
        fi
        row "the same: CPU per key (ms), against chafa's run (process and PNG load included)" "$key_ms" "$frame_ms" "ratio 1.2"
        if [ "$ours_name" = symbols ]; then
            one_thread=$(awk -F' *[|] *' '$2 == "symbols on one thread" { print $3 }' "$graphics" | head -n 1)
            if [ -n "$one_thread" ]; then
                row "the same against libchafa on one thread drawing each key's whole frame (CPU ms)" "$key_ms" "$one_thread" "ratio 1.2"
            else
                say "warning: no symbols floor in graphics.sh's tables"
            fi
        fi
    done
else
    say "no Xvfb, xterm or kitty: the pictures are not measured"
fi

# --- The table.
echo "| measure | ours | floor or peer | ratio | goal | met |"
echo "|---|---:|---:|---:|---|---|"
for r in "${rows[@]}"; do
    IFS=$'\t' read -r measure ours theirs goal <<<"$r"
    awk -v m="$measure" -v a="$ours" -v b="$theirs" -v g="$goal" 'BEGIN {
        ratio = (b == "-" || b + 0 == 0) ? "-" : sprintf("%.2f", a / b)
        split(g, w, " ")
        if (w[1] == "ratio") { limit = w[2]; value = ratio; goal = "<= " limit }
        else if (w[1] == "below") { limit = w[2] - 1e-9; value = a; goal = "< " w[2] }
        else { limit = w[3]; value = a; goal = "<= " limit }
        met = (value != "-" && value + 0 <= limit + 0) ? "yes" : "no"
        printf "| %s | %s | %s | %s | %s | %s |\n", m, a, b, ratio, goal, met
    }'
done
if [ -s "$graphics" ]; then
    echo
    cat "$graphics"
fi
