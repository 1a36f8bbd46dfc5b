#!/usr/bin/env bash
# Ctrl-C at the moment QUORLAN.CFG is created, in a real terminal: strace delivers a
# SIGINT as the creation returns. No QUORLAN.CFG is left, neither an empty one nor its
# temporary, and the next start asks for the editor again.
source "$(dirname "$0")/tmux_lib.sh"

if ! command -v strace >/dev/null 2>&1 || ! strace -o /dev/null true >/dev/null 2>&1; then
    echo "SKIP: strace is not installed or may not trace processes here"
    exit 77
fi
# The leak check cannot run under a tracer.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")
rm "$WORK/maps/QUORLAN.CFG"

leftovers() { ls -A "$WORK/maps" | grep -F 'QUORLAN.CFG'; }

# The start-up's dialogue, answered; $1 names the run.
answer_dialogue() {
    wait_for "QUORLAN.CFG file not found." || fail "$1: the editor is not asked for"
    wait_for_regex '^:$' || fail "$1: no question"
    type_text /bin/true
    keys Enter
}

# Which of the program's file openings creates the temporary of QUORLAN.CFG.
start_shell 80 25 "$WORK/maps"
run_in_pane strace -o "'$WORK/trace'" -e trace=openat quorlan
answer_dialogue "traced run"
wait_for_counter 1 "traced run"
keys Escape
expect_code 0 "traced run"
creation=$(grep -n 'openat(' "$WORK/trace" | grep -nF '.QUORLAN.CFG~' | head -n 1 | cut -d: -f1)
[ -n "$creation" ] || { fail "the traced run created no temporary for QUORLAN.CFG"; finish; }
rm "$WORK/maps/QUORLAN.CFG"

# The same run with Ctrl-C as that opening returns.
start_shell 80 25 "$WORK/maps"
run_in_pane strace -o "'$WORK/trace.interrupted'" -e trace=openat \
    -e "inject=openat:signal=SIGINT:when=$creation" quorlan
answer_dialogue "interrupted run"
expect_code 255 "interrupted run"
grep -A1 -F '.QUORLAN.CFG~' "$WORK/trace.interrupted" | grep -q 'SIGINT' ||
    fail "interrupted run: the signal did not come as the file was created"
expect_screen_has "^C" "interrupted run"
[ -z "$(leftovers)" ] || fail "interrupted run left: $(leftovers)"
expect_settings_restored "interrupted run"

# Asked again, and kept this time.
start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
answer_dialogue "next run"
wait_for_counter 1 "next run"
keys Escape
expect_code 0 "next run"
[ "$(cat "$WORK/maps/QUORLAN.CFG" 2>/dev/null)" = $'/bin/true\r' ] || fail "next run: QUORLAN.CFG does not name /bin/true"

finish
