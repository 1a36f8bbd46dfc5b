#!/usr/bin/env bash
# Progress in line mode: while a long load runs, the name of the map being read shows
# and moves on. The program is frozen (SIGSTOP) for each look at the pane, so what is
# seen is what had reached the terminal by then, and it runs on only briefly between
# looks, so even a quick load is seen at several points.
source "$(dirname "$0")/tmux_lib.sh"

if [ -z "$BRINDEX_DIR" ] || [ ! -x "$BRINDEX_DIR/brindex" ]; then
    echo "SKIP: brindex is not built"
    exit 77
fi

"$SAMPLE_BIN" --many 3000 "$WORK/maps" >/dev/null
echo "/bin/true" >"$WORK/maps/QUORLAN.CFG"

# The program runs under strace, which this shell freezes for each look: the program
# then halts at its next system call, so what shows is where it is. Each file it opens
# takes a millisecond more, so the load is long against a look however loaded the
# machine is. (LeakSanitizer cannot work under a tracer.)
PACE=()
if strace -qq -o /dev/null true 2>/dev/null; then
    PACE=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
        strace -f -qq -o /dev/null -e trace=openat -e inject=openat:delay_exit=1000)
else
    echo "note: strace cannot trace here; the load runs unpaced"
fi

# Looks at the pane until the program ends (or shows UNTIL, or five names have shown,
# or a program that hangs has had six times the usual wait); prints each different
# progress name seen on its last non-blank row while the program was still running.
# Between looks the program runs for a millisecond.
progress_names_seen() {
    local pid=$1 until=${2:-} name last="" screen count=0 never deadline=$((SECONDS + 6 * WAIT_SECONDS))
    mkfifo "$WORK/never"
    exec {never}<>"$WORK/never"
    while [ $count -lt 5 ] && kill -STOP "$pid" 2>/dev/null; do
        if [ $SECONDS -gt $deadline ]; then
            echo "the load was still running after $((6 * WAIT_SECONDS)) s" >&2
            break
        fi
        screen=$(screen_text)
        [ -n "$until" ] && grep -qF -- "$until" <<<"$screen" && break
        name=$(grep -v '^ *$' <<<"$screen" | tail -1 | grep -oE '^MAP[0-9]{5}\.PUD' || true)
        if [ -n "$name" ] && [ "$name" != "$last" ]; then
            echo "$name"
            last=$name
            count=$((count + 1))
        fi
        kill -CONT "$pid" 2>/dev/null
        read -r -t 0.001 -u "$never" || true
    done
    kill -CONT "$pid" 2>/dev/null
    exec {never}>&-
    rm -f "$WORK/never"
}

# WHAT UNTIL COMMAND...: at least three different names must show during the load.
check_progress() {
    local what=$1 until=$2
    shift 2
    start_shell 80 25 "$WORK/maps"
    # Started stopped, so that no part of the load passes unseen.
    run_in_pane bash -c "'kill -STOP \$\$; exec ${PACE[*]} $*'"
    local pid seen
    pid=$(program_pid) || { fail "$what: the program did not start"; return; }
    seen=$(progress_names_seen "$pid" "$until" | sort -u | wc -l)
    [ "$seen" -ge 3 ] || fail "$what: only $seen different progress names showed during the load"
}

check_progress "brindex /f" "" brindex /f
wait_for_regex '^\$ *$' 60 >/dev/null || fail "brindex /f: the prompt did not come back"
expect_code 0 "brindex /f"
[ "$(grep -c '^MAP0' "$WORK/maps/BRINDEX.TXT")" = 3000 ] || fail "brindex /f: not every map is listed"

# Quorlan's loading display: it loads the first 1000, says so, and goes on to the main
# screen, where Esc ends it.
check_progress "quorlan" "Too many PUDs" quorlan
wait_for "Filename" 60 >/dev/null || fail "quorlan: no main screen after the load"
keys Escape
expect_code 0 "quorlan"

finish
