#!/usr/bin/env bash
# Terminal size: a terminal smaller than 80 x 25 gets a clear message instead of a
# garbled screen, until it is made large enough; every resize redraws everything.
source "$(dirname "$0")/tmux_lib.sh"

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")

resize() { tm resize-window -t main -x "$1" -y "$2"; }

# The message, read back from the pane whatever the line breaks.
wait_for_notice() {
    local size=$1 deadline=$((SECONDS + WAIT_SECONDS)) words
    while [ $SECONDS -le $deadline ]; do
        words=$(screen_text | sed 's/^ *//; s/ *$//' | grep . | tr '\n' ' ')
        [ "$words" = "Quorlan needs a terminal of at least 80 x 25; this one is $size. " ] && return 0
        sleep 0.05
    done
    fail "no message for a terminal of $size; the pane shows: $words"
}

# --- Shrunk while the main screen shows, keys typed meanwhile, then enlarged.
start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
wait_for_counter 1 "start"
resize 60 20
wait_for_notice "60 x 20"
expect_screen_has "60 x 20." "60 x 20: the size on one line"
keys Down Down  # still taken, though not shown
resize 79 25
wait_for_notice "79 x 25"
resize 80 25
wait_for_counter 3 "back to 80 x 25"
check_frame "back to 80 x 25"
expect_cursor 79 4 "back to 80 x 25"
resize 120 40
wait_for_regex '^└' || fail "120 x 40: no frame"
check_frame "120 x 40"
for row in $(seq 26 40); do [ -z "$(screen_row "$row")" ] || fail "120 x 40: row $row not empty: $(screen_row "$row")"; done
keys Escape
expect_code 0 "resized"
expect_settings_restored "resized"
expect_prompt_back "resized"
expect_screen_lacks "needs a terminal" "resized"
expect_full_screen_gone "resized"

# --- Keys typed while the message shows wait for the screen to come back: an Esc does
# not end the program unseen, and a Down moves the highlight once it can be seen.
start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
wait_for_counter 1 "held keys"
resize 60 20
wait_for_notice "60 x 20"
keys Down Escape
# Two more redraws of the message: by then the keys have long been read.
resize 61 20
wait_for_notice "61 x 20"
resize 62 20
wait_for_notice "62 x 20"
[ -s "$WORK/code" ] && fail "held keys: the program acted on Esc while the message showed"
resize 80 25
expect_code 0 "held keys"
expect_settings_restored "held keys"
expect_prompt_back "held keys"

# --- Started in a small terminal: line mode as usual, then the message.
start_shell 70 20 "$WORK/maps"
run_in_pane quorlan
wait_for_notice "70 x 20"
resize 80 25
wait_for_counter 1 "enlarged"
check_frame "enlarged"
keys Escape
expect_code 0 "started small"
expect_settings_restored "started small"
expect_prompt_back "started small"
expect_screen_has "Quorlan - WarCraft II PUD catalogue manager" "started small"
expect_full_screen_gone "started small"

finish
