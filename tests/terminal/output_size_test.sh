#!/usr/bin/env bash
# What reaches the terminal: moving the highlight sends the cells that change, a small
# fraction of a full redraw. The bytes are recorded with script(1) between quorlan and
# the pane; the numbers are printed.
source "$(dirname "$0")/tmux_lib.sh"

if ! command -v script >/dev/null 2>&1; then
    echo "SKIP: script(1) is not installed"
    exit 77
fi

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")
record="$WORK/typescript"

bytes_now() { stat -c %s "$record"; }
# Waits until the recording stops growing (the frame is written in one go).
settle() {
    local before after deadline=$((SECONDS + WAIT_SECONDS))
    after=$(bytes_now)
    while [ $SECONDS -le $deadline ]; do
        sleep 0.2
        before=$after
        after=$(bytes_now)
        [ "$before" = "$after" ] && return 0
    done
    fail "the recording was still growing after $WAIT_SECONDS s"
}

for colours in truecolor 256color; do
    if [ "$colours" = truecolor ]; then environment="TERM=xterm-256color COLORTERM=truecolor"
    else environment="TERM=xterm-256color COLORTERM="; fi
    start_shell 80 25 "$WORK/maps"
    rm -f "$record"
    run_in_pane env $environment script -q -f -c quorlan "$record"
    wait_for_counter 1 "$colours: start"
    settle
    entered=$(grep -boa $'\e\\[?1049h' "$record" | head -n 1 | cut -d: -f1)
    [ -n "$entered" ] || { fail "$colours: no alternate screen in the recording"; continue; }
    full=$(( $(bytes_now) - entered ))
    before=$(bytes_now)
    keys Down
    wait_for_counter 2 "$colours: Down"
    settle
    down=$(( $(bytes_now) - before ))
    before=$(bytes_now)
    keys PgDn
    wait_for_counter 22 "$colours: PgDn"
    settle
    page=$(( $(bytes_now) - before ))
    before=$(bytes_now)
    keys r  # reload: text mode set, start-up text, the main screen restored
    wait_for_counter 22 "$colours: reload"
    settle
    reload=$(( $(bytes_now) - before ))
    echo "$colours: first full screen $full bytes, Down $down, PgDn $page, reload $reload"
    [ "$down" -gt 0 ] || fail "$colours: nothing sent for Down"
    [ $((down * 8)) -lt "$full" ] || fail "$colours: Down sent $down bytes, a full screen is $full"
    [ "$page" -lt "$full" ] || fail "$colours: PgDn sent $page bytes, a full screen is $full"
    keys Escape
    expect_code 0 "$colours"
done

finish
