#!/usr/bin/env bash
# Quorlan's main screen in full screen: frame and headings in code page 437 glyphs at
# the top left, the VGA colours in each colour depth, the cursor on the scroll-bar
# thumb, keys typed as a user types them, and the normal screen back afterwards with
# nothing on it but what was there and the start-up text.
source "$(dirname "$0")/tmux_lib.sh"

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")

# --- 80 x 25 in 24-bit colour.
start_shell 80 25 "$WORK/maps"
run_in_pane env COLORTERM=truecolor quorlan
wait_for "Filename" || fail "no main screen"
wait_for_counter 1 "start"
check_frame "truecolor"
expect_row 25 " $(counter 1) Enter/D/Backspace=View/Edit/Erase Description  R=Reload  ESC=Quit" "truecolor"
[[ "$(screen_row 3)" =~ ^│\(2\)E~[A-Z0-9]+\.PUD\ +East-West\ Conflict ]] || fail "first entry: $(screen_row 3)"
red="48;2;170;0;0" blue="48;2;0;0;170" white="38;2;255;255;255" yellow="38;2;255;255;85"
expect_colours 1 3 "$yellow $red" "help bar key name (4Eh)"
expect_colours 1 5 "$white $red" "help bar text (4Fh)"
expect_colours 2 1 "$white $blue" "frame (1Fh)"
expect_colours 3 5 "$white $red" "highlighted row (4Fh)"
expect_colours 4 5 "$white $blue" "list row (1Fh)"
expect_cursor 79 3 "cursor on the thumb"
row3=$(screen_row 3)
[ "${row3:78}" = "█│" ] || fail "thumb not on row 3: $row3"

keys Down
wait_for_counter 2 "Down"
expect_colours 3 5 "$white $blue" "Down: row 3 back to 1Fh"
expect_colours 4 5 "$white $red" "Down: row 4 highlighted"
keys PgDn
wait_for_counter 22 "PgDn"
expect_colours 23 5 "$white $red" "PgDn: last row highlighted"
keys Down
wait_for_counter 23 "Down at the bottom"
expect_colours 23 5 "$white $red" "scrolled: highlight stays on the last row"
keys PgUp
wait_for_counter 3 "PgUp"
keys Up Up
wait_for_counter 1 "Up"
expect_cursor 79 3 "cursor back on the first thumb row"
# Keys of no command, then Down: keys are handled in order, so once Down has moved the
# highlight the keys before it were handled too, and did nothing.
keys x F3 M-q Down
wait_for_counter 2 "ignored keys"
expect_colours 4 5 "$white $red" "ignored keys: the highlight moved by Down only"
keys Up
wait_for_counter 1 "Up after the ignored keys"
check_frame "after the keys"

keys Escape
expect_code 0 "Esc"
expect_settings_restored "Esc"
expect_prompt_back "Esc"
expect_full_screen_gone "Esc"
expect_screen_lacks "│" "Esc"
# The normal screen: the command line, the start-up text, the prompt. Nothing else.
first=$(screen_text | grep -n . | head -n 1 | cut -d: -f1)
[ "$first" = 1 ] && [ "$(screen_row 1)" = "$ run env COLORTERM=truecolor quorlan" ] ||
    fail "Esc: the command line is not on row 1: $(screen_row 1)"
expect_row 2 "Quorlan - WarCraft II PUD catalogue manager" "Esc"
expect_row 3 "Loading Pud info.." "Esc"
screen_text | grep -q "^Loaded $count PUD files.$" || fail "Esc: no 'Loaded $count PUD files.'"

# --- A larger terminal in 16 colours: the screen at the top left, the rest empty.
start_shell 100 30 "$WORK/maps"
run_in_pane env TERM=xterm COLORTERM= quorlan
wait_for "Filename" || fail "16 colours: no main screen"
wait_for_counter 1 "16 colours"
check_frame "100 x 30"
for row in $(seq 26 30); do [ -z "$(screen_row "$row")" ] || fail "100 x 30: row $row not empty"; done
expect_colours 1 3 "93 41" "16 colours: yellow on red"
expect_colours 4 5 "97 44" "16 colours: white on blue"
keys Escape
expect_code 0 "16 colours"
expect_settings_restored "16 colours"
expect_prompt_back "16 colours"

# --- 256 colours: the PC colours are the terminal's 16, said by their short codes.
start_shell 80 25 "$WORK/maps"
run_in_pane env TERM=xterm-256color COLORTERM= quorlan
wait_for_counter 1 "256 colours"
expect_colours 1 3 "93 41" "256 colours: yellow on red"
expect_colours 4 5 "97 44" "256 colours: white on blue"
keys Escape
expect_code 0 "256 colours"
expect_settings_restored "256 colours"

# --- A run-time error in full screen: its message stays on the normal screen.
start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
wait_for_counter 1 "reload"
"$SAMPLE_BIN" --map "$WORK/maps/SHORT.PUD" --length 106 >/dev/null
keys r
expect_code 100 "run-time error in full screen"
expect_settings_restored "run-time error in full screen"
expect_prompt_back "run-time error in full screen"
expect_full_screen_gone "run-time error in full screen"
expect_screen_lacks "Re-loading pud information:" "run-time error in full screen"
[ "$(screen_text | grep -c '^Runtime error 100$')" = 1 ] || fail "run-time error in full screen: the message is not shown once"
rm -f "$WORK/maps/SHORT.PUD"

finish
