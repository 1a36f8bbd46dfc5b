#!/usr/bin/env bash
# A terminal that cannot place its cursor (TERM unset or dumb): Quorlan, which needs a
# full screen, says so and ends with 2, as without a terminal; Brindex writes its
# listing in plain lines, pages and all, with no control sequence.
source "$(dirname "$0")/tmux_lib.sh"

make_demo "$WORK/maps"
start_shell 80 25 "$WORK/maps"

for how in "env TERM=dumb|TERM=dumb cannot place the cursor" "env -u TERM|TERM is not set" \
    "env TERM=|TERM is not set"; do
    reason=${how#*|}
    how=${how%%|*}
    run_in_pane "$how quorlan"
    expect_code 2 "quorlan, $how"
    expect_settings_restored "quorlan, $how"
    wait_for "quorlan: needs a full-screen terminal, and $reason" || fail "quorlan, $how: no message saying $reason"
    [ -f "$WORK/maps/QUORLAN.CFG" ] || fail "quorlan, $how: QUORLAN.CFG is gone"
    command_line "clear"
    wait_for_gone "needs a full-screen terminal"
done

if [ -n "$BRINDEX_DIR" ] && [ -x "$BRINDEX_DIR/brindex" ]; then
    "$SAMPLE_BIN" --many 30 "$WORK/many" >/dev/null
    start_shell 80 25 "$WORK/many"
    # The shell on a dumb terminal too, so that every byte the pane gets is plain.
    command_line "export TERM=dumb"
    : >"$WORK/output"
    tm pipe-pane -t main -o "cat >>'$WORK/output'"
    run_in_pane brindex
    wait_for_regex '^More:$' || fail "brindex: no prompt after the first page"
    keys Space
    wait_for "Total of 30 PUD file(s), occupying" || fail "brindex: no footer"
    expect_code 0 "brindex"
    expect_settings_restored "brindex"
    [ "$(history_text | grep -c '^MAP000[0-9][0-9].PUD ')" = 30 ] || fail "brindex: not every map line is shown"
    history_text | grep -q '^More:' && fail "brindex: the prompt was not cleared"
    LC_ALL=C grep -q $'\e' "$WORK/output" && fail "brindex: control sequences sent to a dumb terminal: $(LC_ALL=C grep -o $'\e[^a-zA-Z]*[a-zA-Z]' "$WORK/output" | sort -u | tr '\n' ' ')"
fi

finish
