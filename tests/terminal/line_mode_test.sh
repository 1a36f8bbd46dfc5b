#!/usr/bin/env bash
# Quorlan before its main screen: start-up text written into the user's terminal at the
# cursor, the editor path dialogue typed as a user types, and the terminal exactly as
# it was after each way out of line mode (run-time error, no maps, Ctrl-C).
source "$(dirname "$0")/tmux_lib.sh"

# The row that shows the dialogue's input line (it starts with the ":" prompt).
input_row() { screen_text | grep '^:' | tail -n 1; }
wait_for_input_row() {
    local expected=$1 deadline=$((SECONDS + WAIT_SECONDS))
    while [ $SECONDS -le $deadline ]; do
        [ "$(input_row)" = "$expected" ] && return 0
        sleep 0.05
    done
    fail "$2: the input line reads '$(input_row)', expected '$expected'"
    return 1
}

# --- A map file cut short ends the loading with a run-time error.
make_demo "$WORK/short"
"$SAMPLE_BIN" --map "$WORK/short/SHORT.PUD" --length 106 >/dev/null
start_shell 80 25 "$WORK/short"
run_in_pane quorlan
expect_code 100 "run-time error"
expect_settings_restored "run-time error"
expect_prompt_back "run-time error"
expect_screen_has "Quorlan - WarCraft II PUD catalogue manager" "run-time error"
[ "$(screen_text | grep -c '^Runtime error 100$')" = 1 ] || fail "run-time error: 'Runtime error 100' is not shown exactly once on a line of its own"

# --- No maps at all.
mkdir -p "$WORK/empty"
printf '/bin/true\r\n' >"$WORK/empty/QUORLAN.CFG"
start_shell 80 25 "$WORK/empty"
run_in_pane quorlan
expect_code 1 "no maps"
expect_settings_restored "no maps"
expect_prompt_back "no maps"
[ "$(screen_text | grep -c '^There are no PUD files in this directory.$')" = 1 ] ||
    fail "no maps: the message is not shown exactly once"

# --- The editor path dialogue, typed with corrections.
make_demo "$WORK/dialogue"
rm "$WORK/dialogue/QUORLAN.CFG"
start_shell 80 25 "$WORK/dialogue"
run_in_pane quorlan
wait_for 'PUD description files (ie, C:\WINDOWS\NOTEPAD.EXE)' || fail "dialogue: no question"
wait_for_input_row ":" "dialogue"
type_text 'C:\EDX'
wait_for_input_row ':C:\EDX' "typed text"
keys BSpace  # DEL, as most terminals send it
wait_for_input_row ':C:\ED' "Backspace (127)"
type_text 'IT.EXE'
wait_for_input_row ':C:\EDIT.EXE' "typed after Backspace"
keys Escape
wait_for_input_row ':' "Esc clears the line"
type_text '/bin/trux'
wait_for_input_row ':/bin/trux' "typed after Esc"
keys C-h     # BS, as some terminals send it
wait_for_input_row ':/bin/tru' "Backspace (8)"
# Keys the dialogue does not take: no trace of their sequences may appear.
keys Up F5 PgDn Home M-x Delete
type_text 'e'
wait_for_input_row ':/bin/true' "extended keys are not taken"
keys Enter
wait_for "Should you want to change this at any time, simply erase QUORLAN.CFG" || fail "dialogue: no closing words"
wait_for "Loading Pud info.." || fail "dialogue: no loading"
# The main screen (full screen) follows the loading; leave it again.
wait_for "Filename" || fail "dialogue: no main screen"
keys Escape
expect_code 0 "dialogue"
expect_settings_restored "dialogue"
expect_prompt_back "dialogue"
cfg=$(od -An -c "$WORK/dialogue/QUORLAN.CFG" | tr -s ' ')
[ "$cfg" = " / b i n / t r u e \r \n" ] || fail "dialogue: QUORLAN.CFG holds:$cfg"
expect_screen_has ":/bin/true" "dialogue: the input line stays on the normal screen"
expect_full_screen_gone "dialogue"

# --- Ctrl-C in the dialogue, after text beyond ASCII.
rm -f "$WORK/dialogue/QUORLAN.CFG"
start_shell 80 25 "$WORK/dialogue"
run_in_pane quorlan
wait_for_input_row ":" "Ctrl-C dialogue"
type_text 'aé€b'  # é is in code page 437, the euro sign is not
wait_for_input_row ':aéb' "text beyond ASCII"
keys C-c
expect_code 255 "Ctrl-C"
expect_settings_restored "Ctrl-C"
expect_prompt_back "Ctrl-C"
wait_for_input_row ':aéb^C' "Ctrl-C"
[ -f "$WORK/dialogue/QUORLAN.CFG" ] && fail "Ctrl-C: QUORLAN.CFG was written"

finish
