#!/usr/bin/env bash
# Description files and the map editor in a real terminal: the viewer scrolls; an
# editor gets the terminal in the user's own state on the normal screen and gives it
# back; Ctrl-C typed while it runs is its own and never ends the manager; afterwards the
# main screen is whole again, with the D mark.
source "$(dirname "$0")/tmux_lib.sh"

nano=$(command -v nano) || { echo "FAIL: nano is not installed (the test command installs it)"; exit 1; }
make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")

# An editor that records the terminal settings it was given, scribbles over the
# screen and reads a line in cooked mode.
cat >"$WORK/editor" <<EOF
#!/bin/sh
stty -a >"$WORK/stty.child"
printf '\033[2J\033[Hediting %s\n' "\$1"
read line
echo "\$line" >>"\$1"
EOF
chmod +x "$WORK/editor"
printf '%s\r\n' "$WORK/editor" >"$WORK/maps/QUORLAN.CFG"

start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
wait_for_counter 1 "start"

# --- The viewer: the first entry's description file, scrolled one line down.
keys Enter
wait_for "Esc - Return to Quorlan" || fail "no viewer"
expect_row 1 "Map name: East-West Conflict (2 players)" "viewer"
keys Down
wait_for_regex "^Players: " || fail "viewer: Down does not scroll"
keys Up
wait_for "Map name: East-West" || fail "viewer: Up does not scroll back"
keys Escape
wait_for_counter 1 "back from the viewer"
check_frame "back from the viewer"

# --- A map without a description file, found by name: it becomes the top row.
keys s f
type_text "knoll"
keys Enter
wait_for "│KNOLL.PUD" || fail "search: KNOLL.PUD not on the first row"
[[ "$(screen_row 3)" =~ ^│KNOLL\.PUD.{66}\ \ [▒█]│$ ]] || fail "KNOLL.PUD has a mark: $(screen_row 3)"

# --- D with the recording editor; Ctrl-C ends the editor, not the manager. Backspace
# and y typed at once with D were meant for the editor: they never erase the file.
keys d BSpace y
wait_for "editing KNOLL.TXT" || fail "the editor did not start on KNOLL.TXT"
expect_screen_lacks "Filename" "editor: the main screen is not left"
[ "$(tm display-message -p -t main '#{alternate_on}')" = 0 ] || fail "editor: not on the normal screen"
[ "$(tm display-message -p -t main '#{cursor_flag}')" = 1 ] || fail "editor: the cursor is hidden"
diff <(sed 's/rows [0-9]*; columns [0-9]*;//' "$WORK/stty.before") \
    <(sed 's/rows [0-9]*; columns [0-9]*;//' "$WORK/stty.child") >/dev/null ||
    fail "editor: not given the user's terminal settings"
keys C-c
wait_for "│KNOLL.PUD" || fail "after Ctrl-C in the editor: no main screen"
[ -s "$WORK/code" ] && fail "Ctrl-C in the editor ended the manager (code $(cat "$WORK/code"))"
check_frame "after the editor"
[[ "$(screen_row 3)" =~ ^│KNOLL\.PUD.{66}D\ [▒█]│$ ]] || fail "after the editor: no D mark: $(screen_row 3)"
[ "$(cat "$WORK/maps/KNOLL.TXT" | tr -d '\r')" = "$(tr -d '\r' <"$WORK/maps/TEMPLATE.TXT")" ] ||
    fail "KNOLL.TXT is not the template"

# --- The same with nano, saving a line.
keys Escape
expect_code 0 "Esc after the editor"
expect_settings_restored "Esc after the editor"
printf '%s\r\n' "$nano" >"$WORK/maps/QUORLAN.CFG"
rm -f "$WORK/maps/KNOLL.TXT"
start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
wait_for_counter 1 "nano: start"
keys s f
type_text "knoll"
keys Enter
wait_for "│KNOLL.PUD" || fail "nano: search"
keys d
wait_for "KNOLL.TXT" || fail "nano did not start on KNOLL.TXT"
wait_for "^X Exit" || fail "nano: no help lines"
keys C-c
# The text typed next shows only once nano has taken the Ctrl-C before it: had the
# Ctrl-C reached the manager, it would have ended by then.
type_text "Hold the bridge."
wait_for "Hold the bridge." || fail "nano: the text typed after Ctrl-C does not show"
[ -s "$WORK/code" ] && fail "Ctrl-C in nano ended the manager"
kill -0 "$(program_pid)" 2>/dev/null || fail "Ctrl-C in nano ended the manager"
keys C-x
wait_for "Save modified buffer" || fail "nano: no save question"
keys y
# nano 7 asks "File Name to Write", nano 8 "Write to File" (with the file's format).
wait_for_regex "File Name to Write|Write to File" || fail "nano: no file name prompt"
keys Enter
wait_for "│KNOLL.PUD" || fail "after nano: no main screen"
check_frame "after nano"
[[ "$(screen_row 3)" =~ ^│KNOLL\.PUD.{66}D\ [▒█]│$ ]] || fail "after nano: no D mark: $(screen_row 3)"
grep -q "Hold the bridge." "$WORK/maps/KNOLL.TXT" || fail "nano's text is not in KNOLL.TXT"
keys Enter
wait_for "Hold the bridge." || fail "the viewer does not show what was written in nano"
keys Escape
wait_for "│KNOLL.PUD" || fail "back from the viewer after nano"
keys Escape
expect_code 0 "Esc after nano"
expect_settings_restored "Esc after nano"
expect_prompt_back "Esc after nano"
expect_full_screen_gone "Esc after nano"

finish
