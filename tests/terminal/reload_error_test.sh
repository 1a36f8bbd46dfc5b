#!/usr/bin/env bash
# A run-time error while the folder is reloaded from the main screen: the full screen
# goes, and the normal screen keeps the message with the name of the file whose reading
# failed, as the loading showed it.
source "$(dirname "$0")/tmux_lib.sh"

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")
start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
wait_for_counter 1 "main screen"
# A map cut short appears in the folder meanwhile.
"$SAMPLE_BIN" --map "$WORK/maps/BROKEN.PUD" --length 106 >/dev/null
keys r
expect_code 100 "reload"
expect_settings_restored "reload"
expect_prompt_back "reload"
expect_full_screen_gone "reload"
screen_text | grep -A1 -xF "BROKEN.PUD" | grep -qxF "Runtime error 100" ||
    fail "reload: the failing file's name is not shown above 'Runtime error 100'"
[ "$(screen_text | grep -c '^Runtime error 100$')" = 1 ] || fail "reload: 'Runtime error 100' is not shown exactly once"

finish
