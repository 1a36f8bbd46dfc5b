#!/usr/bin/env bash
# quorlan.exe in Wine's console in a real terminal (a tmux pane): the main screen with
# its frame and colours, Down moves the highlight (Ctrl-PgDn as PgDn), a resize redraws
# it, the pictures show as half blocks with the names as text, Esc ends it with 0 and
# the user's screen (the start-up text) is shown again with the terminal's settings as
# they were; Ctrl-C ends it with 255; a pane smaller than 80 x 25 shows the notice and
# holds keys; a run-time error's message stays on the screen. brindex.exe pages its
# listing there, and Ctrl-C at its prompt ends it with 255.
source "$(dirname "$0")/wine_lib.sh"
rm -rf "$WORK"
trap - EXIT
windows_quorlan=$QUORLAN_EXE
source "$TESTS_DIR/terminal/tmux_lib.sh"

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")

start_shell 80 25 "$WORK/maps"
run_in_pane wine "$windows_quorlan"
wait_for "Filename" 60 || fail "no main screen"
wait_for_counter 1 "start"
check_frame "Wine's console"
expect_row 25 " $(counter 1) Enter/D/Backspace=View/Edit/Erase Description  R=Reload  ESC=Quit" "Wine's console"
[[ "$(screen_row 3)" =~ ^│\(2\)E~[A-Z0-9]+\.PUD\ +East-West\ Conflict ]] || fail "first entry: $(screen_row 3)"
# The console's 16 colours: white on blue for the list, white on red for the highlight.
expect_colours 4 5 "97 44" "list row (1Fh)"
expect_colours 3 5 "97 41" "highlighted row (4Fh)"

keys Down
wait_for_counter 2 "Down"
expect_colours 3 5 "97 44" "Down: row 3 back to 1Fh"
expect_colours 4 5 "97 41" "Down: row 4 highlighted"
keys PgDn
wait_for_counter 22 "PgDn"
keys Up
wait_for_counter 21 "Up"
# Ctrl with an extended key is that key, as on a terminal (Wine's console gives Ctrl
# and the key's record with Ctrl held).
keys C-PPage
wait_for_counter 1 "Ctrl-PgUp"
keys C-NPage
wait_for_counter 21 "Ctrl-PgDn"
# Resized larger, the screen stays at the top left; back to 80 x 25, it is all there.
tm resize-window -t main -x 100 -y 30
keys Down
wait_for_counter 22 "Down after a resize"
check_frame "100 x 30"
for row in $(seq 26 30); do [ -z "$(screen_row "$row")" ] || fail "100 x 30: row $row not empty"; done
tm resize-window -t main -x 80 -y 25
keys Up
wait_for_counter 21 "Up after resizing back"
check_frame "back to 80 x 25"

# The picture views in mode 13h: half blocks, and the names as text.
keys Up
wait_for_counter 20 "Up before the picture"
keys v
wait_for "▀" || fail "V: no picture"
expect_screen_lacks "Filename" "V"
keys Space
wait_for_counter 20 "back from the picture"
keys g
wait_for_regex '^  [A-Z0-9()~]+\.PUD +.*▀' || fail "G: no names beside the picture"
keys Escape
wait_for "Enter/D/Backspace=View/Edit/Erase Description" || fail "G: Esc does not return to the main screen"
check_frame "after the pictures"

keys Escape
expect_code 0 "Esc"
expect_settings_restored "Esc"
wait_for_regex '^\$ *$' >/dev/null || fail "Esc: no prompt after the program"
expect_screen_lacks "Filename" "Esc"
expect_screen_lacks "│" "Esc"
expect_screen_has "Quorlan - WarCraft II PUD catalogue manager" "Esc: the user's screen"
screen_text | grep -q "^Loaded $count PUD files.$" || fail "Esc: no 'Loaded $count PUD files.'"

# Ctrl-C typed in the terminal, which the console passes on as a control event, is the
# break: 255.
start_shell 80 25 "$WORK/maps"
run_in_pane wine "$windows_quorlan"
wait_for_counter 1 "Ctrl-C"
keys C-c
expect_code 255 "Ctrl-C"
expect_settings_restored "Ctrl-C"
wait_for_regex '^\$ *$' >/dev/null || fail "Ctrl-C: no prompt after the program"
expect_screen_lacks "Filename" "Ctrl-C"

# Started in a pane smaller than 80 x 25: the terminal presentation's notice instead of
# a wrapped screen, and keys wait behind it: Esc does not end the program unseen, while
# Ctrl-C ends it with 255 and gives the user's screen back. (Wine's console is never
# told of a resize of its terminal, so under Wine the notice stays until the end.)
start_shell 60 20 "$WORK/maps"
run_in_pane wine "$windows_quorlan"
wait_for "Quorlan needs a terminal of at least 80 x 25; this one is" 60 || fail "60 x 20: no notice"
words=$(screen_text | sed 's/^ *//; s/ *$//' | grep . | tr '\n' ' ')
[ "$words" = "Quorlan needs a terminal of at least 80 x 25; this one is 60 x 20. " ] ||
    fail "60 x 20: the pane shows: $words"
[ "$(screen_row 10 | sed 's/ *$//')" = " Quorlan needs a terminal of at least 80 x 25; this one is" ] ||
    fail "60 x 20: the notice is not centred in the pane: $(screen_row 10)"
keys Down Escape
# Wine's console takes a lone Esc as the key once nothing has followed it for a while.
sleep 1
[ -s "$WORK/code" ] && fail "60 x 20: the program acted on Esc behind the notice"
keys C-c
expect_code 255 "60 x 20"
expect_settings_restored "60 x 20"
wait_for_regex '^\$ *$' >/dev/null || fail "60 x 20: no prompt after the program"
expect_screen_lacks "needs a terminal" "60 x 20"
expect_screen_has "Loaded $count PUD files." "60 x 20: the user's screen"

# A run-time error in full screen: its message is left on the user's screen.
start_shell 80 25 "$WORK/maps"
run_in_pane wine "$windows_quorlan"
wait_for_counter 1 "reload"
"$SAMPLE_BIN" --map "$WORK/maps/SHORT.PUD" --length 106 >/dev/null
keys r
expect_code 100 "run-time error in full screen"
expect_settings_restored "run-time error in full screen"
wait_for_regex '^\$ *$' >/dev/null || fail "run-time error: no prompt after the program"
expect_screen_lacks "Filename" "run-time error in full screen"
[ "$(screen_text | grep -c '^Runtime error 100$')" = 1 ] || fail "run-time error in full screen: the message is not shown once"
# brindex.exe writes at the cursor a page at a time; Ctrl-C at the prompt is the break.
"$SAMPLE_BIN" --many 30 "$WORK/many" >/dev/null
start_shell 80 25 "$WORK/many"
run_in_pane wine "$BRINDEX_EXE"
wait_for_regex '^More:$' 60 || fail "brindex: no prompt after the first page"
keys Space
wait_for "Total of 30 PUD file(s), occupying" || fail "brindex: no footer"
expect_code 0 "brindex"
expect_settings_restored "brindex"
start_shell 80 25 "$WORK/many"
run_in_pane wine "$BRINDEX_EXE"
wait_for_regex '^More:$' 60 || fail "brindex Ctrl-C: no prompt"
keys C-c
expect_code 255 "brindex Ctrl-C"
expect_settings_restored "brindex Ctrl-C"
finish
