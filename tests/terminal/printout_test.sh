#!/usr/bin/env bash
# P in a real terminal: the question, the listing into the printer file and the main
# screen back; then a printer that refuses every byte, which ends the program with
# its runtime error visible on the normal screen and the terminal as it was.
source "$(dirname "$0")/tmux_lib.sh"

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")
question="Are you sure you wish to print the PUD directory? (Y/[N])"

start_shell 80 25 "$WORK/maps"
run_in_pane env QUORLAN_PRN="$WORK/printed" quorlan
wait_for_counter 1 "start"
keys p
wait_for "$question" || fail "P: no question"
expect_row 1 "$question" "P"
keys Escape  # declines
wait_for_counter 1 "declined"
[ -e "$WORK/printed" ] && fail "declined: the printer was opened"
keys P y
wait_for_counter 1 "printed"
check_frame "after printing"
lines=$(tr -cd '\n' <"$WORK/printed" | wc -c)
[ "$lines" -eq $((count + 4)) ] || fail "printed $lines lines for $count maps"
keys Escape
expect_code 0 "Esc after printing"
expect_settings_restored "Esc after printing"

start_shell 80 25 "$WORK/maps"
run_in_pane env QUORLAN_PRN=/dev/full quorlan
wait_for_counter 1 "full printer"
keys p y
expect_code 101 "full printer"
expect_settings_restored "full printer"
expect_prompt_back "full printer"
expect_full_screen_gone "full printer"
expect_screen_has "Runtime error 101" "full printer"

finish
