#!/usr/bin/env bash
# A child program (the user's editor) that turns terminal modes on and leaves them on:
# once the manager has the terminal back, the modes are off again and the main screen
# is drawn whole; after the manager ends, the shell gets a terminal with them off, also
# when the manager is told to end while the editor runs.
source "$(dirname "$0")/tmux_lib.sh"

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")

# Application cursor keys and keypad, bracketed paste, mouse reports (with SGR
# coordinates), insert mode, a scroll region with origin mode, no wrap, hidden cursor,
# red on blue; then it ends without undoing any of it.
cat >"$WORK/editor" <<'SH'
#!/bin/sh
printf '\033[?1h\033=\033[?2004h\033[?1000h\033[?1002h\033[?1006h\033[4h\033[5;10r\033[?6h\033[?7l\033[?25l\033[31;44m'
printf 'rude editor done\n'
echo ran >>"$0.ran"
SH
chmod +x "$WORK/editor"
printf '%s\r\n' "$WORK/editor" >"$WORK/maps/QUORLAN.CFG"

flags() {
    tm display-message -p -t main \
        'ckm=#{keypad_cursor_flag} kpam=#{keypad_flag} mouse=#{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}#{mouse_sgr_flag} irm=#{insert_flag} origin=#{origin_flag} wrap=#{wrap_flag} region=#{scroll_region_upper}-#{scroll_region_lower}'
}
expect_modes_off() {
    local actual
    actual=$(flags)
    [ "$actual" = "ckm=0 kpam=0 mouse=0000 irm=0 origin=0 wrap=1 region=0-$(($2 - 1))" ] ||
        fail "$1: modes left on: $actual"
}

# Sanity of the check itself: the editor run straight from the shell leaves them on.
start_shell 80 25 "$WORK/maps"
command_line "'$WORK/editor'"
wait_for "rude editor done" || fail "the editor did not run from the shell"
[ "$(flags)" != "ckm=0 kpam=0 mouse=0000 irm=0 origin=0 wrap=1 region=0-24" ] ||
    fail "the editor turned no mode on: $(flags)"

start_shell 80 25 "$WORK/maps"
rm -f "$WORK/editor.ran"
run_in_pane env COLORTERM=truecolor quorlan
wait_for_counter 1 "start"
keys d
for _ in $(seq 1 200); do [ -s "$WORK/editor.ran" ] && break; sleep 0.05; done
[ -s "$WORK/editor.ran" ] || fail "the editor did not run"
wait_for_counter 1 "after the editor"
check_frame "after the editor"
expect_row 25 " $(counter 1) Enter/D/Backspace=View/Edit/Erase Description  R=Reload  ESC=Quit" "after the editor"
expect_colours 3 5 "38;2;255;255;255 48;2;170;0;0" "after the editor: highlighted row"
expect_colours 4 5 "38;2;255;255;255 48;2;0;0;170" "after the editor: list row"
expect_modes_off "after the editor" 25
[ "$(tm display-message -p -t main '#{alternate_on}')" = 1 ] || fail "after the editor: not in full screen"
keys Down
wait_for_counter 2 "Down after the editor"
keys Escape
expect_code 0 "Esc after the editor"
# (Where the prompt lands on the normal screen is the editor's doing: its scroll region
# placed its own line.)
prompt_at_cursor() { [[ "$(screen_row $(($(cursor_place | cut -d, -f2) + 1)))" == '$ '* ]]; }
for _ in $(seq 1 200); do prompt_at_cursor && break; sleep 0.05; done
prompt_at_cursor || fail "Esc after the editor: no prompt at the cursor"
expect_settings_restored "Esc after the editor"
expect_modes_off "at the prompt" 25
[ "$(tm display-message -p -t main '#{cursor_flag}')" = 1 ] || fail "at the prompt: the cursor is hidden"

# Bracketed paste: text pasted at the prompt reaches a program without the bracket codes.
command_line "cat -v >'$WORK/pasted'"
tm set-buffer -b polish "pasted text"
tm paste-buffer -p -b polish -t main
keys Enter C-d
for _ in $(seq 1 200); do grep -q "pasted text" "$WORK/pasted" 2>/dev/null && break; sleep 0.05; done
grep -q "200~" "$WORK/pasted" && fail "bracketed paste left on: $(cat "$WORK/pasted")"
grep -q "pasted text" "$WORK/pasted" || fail "the paste did not arrive: $(cat "$WORK/pasted")"

# --- The manager told to end while an editor runs with the modes on and the terminal
# in raw mode: the editor is told and ends (without undoing anything); then the
# manager ends with the terminal as the shell had it.
cat >"$WORK/editor" <<'SH'
#!/bin/sh
stty raw -echo
printf '\033[?1h\033=\033[?2004h\033[?1000h\033[?25l\033[31;44mediting'
trap 'kill $!; exit 0' TERM
sleep 30 &
echo ran >>"$0.ran"
wait
SH
rm -f "$WORK/editor.ran"
start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
wait_for_counter 1 "SIGTERM: start"
keys d
for _ in $(seq 1 200); do [ -s "$WORK/editor.ran" ] && break; sleep 0.05; done
[ -s "$WORK/editor.ran" ] || fail "SIGTERM: the editor did not run"
kill -s TERM "$(program_pid)"
expect_code 143 "SIGTERM during the editor"
expect_settings_restored "SIGTERM during the editor"
expect_modes_off "SIGTERM during the editor" 25
[ "$(tm display-message -p -t main '#{cursor_flag}')" = 1 ] || fail "SIGTERM during the editor: the cursor is hidden"
[ "$(tm display-message -p -t main '#{alternate_on}')" = 0 ] || fail "SIGTERM during the editor: not on the normal screen"

finish
