#!/usr/bin/env bash
# Every way out leaves the terminal sane: termination, hang-up and crash signals,
# Ctrl-C, in full screen and in line mode; a stop from outside gives the terminal
# back meanwhile and takes it again on continuing.
source "$(dirname "$0")/tmux_lib.sh"

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")

# Quorlan on its main screen ended by signal SIG; the exit code the shell reports.
signal_in_full_screen() {
    local sig=$1
    start_shell 80 25 "$WORK/maps"
    run_in_pane quorlan
    wait_for_counter 1 "SIG$sig"
    kill -s "$sig" "$(program_pid)"
}

expect_sane() {
    local what=$1
    expect_settings_restored "$what"
    expect_prompt_back "$what"
    expect_full_screen_gone "$what"
    # (A sanitizer's crash report may have scrolled it up.)
    history_text | grep -qF "Loaded $count PUD files." || fail "$what: the start-up text is not back"
}

signal_in_full_screen TERM
expect_code 143 "SIGTERM"
expect_sane "SIGTERM"

signal_in_full_screen HUP
expect_code 129 "SIGHUP"
expect_sane "SIGHUP"

# A crash: the terminal is restored, then the signal takes its course (a core dump, or
# the sanitizer's report in a sanitizer build).
signal_in_full_screen SEGV
code=$(wait_for_exit) || fail "SIGSEGV: the program did not end"
[ "$code" != 0 ] || fail "SIGSEGV: exit code 0"
expect_sane "SIGSEGV"

signal_in_full_screen ABRT
code=$(wait_for_exit) || fail "SIGABRT: the program did not end"
[ "$code" != 0 ] || fail "SIGABRT: exit code 0"
expect_sane "SIGABRT"

# Ctrl-C on the main screen: "^C" stays on the normal screen.
start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
wait_for_counter 1 "Ctrl-C"
keys C-c
expect_code 255 "Ctrl-C"
expect_sane "Ctrl-C"
[ "$(screen_text | grep -c '^^C$')" = 1 ] || fail "Ctrl-C: '^C' is not shown once on a line of its own"

# SIGTERM in line mode, at the editor path question.
rm "$WORK/maps/QUORLAN.CFG"
start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
wait_for_regex '^:$' || fail "line mode: no question"
kill -s TERM "$(program_pid)"
expect_code 143 "SIGTERM in line mode"
expect_settings_restored "SIGTERM in line mode"
expect_prompt_back "SIGTERM in line mode"
expect_screen_has "PUD description files (ie, C:\WINDOWS\NOTEPAD.EXE)" "SIGTERM in line mode"
printf '/bin/true\r\n' >"$WORK/maps/QUORLAN.CFG"

# SIGTERM while the editor has the terminal: the editor is told, gives the terminal
# back, and the program ends after it; nothing of either is left running.
if nano=$(command -v nano); then
    printf '%s\r\n' "$nano" >"$WORK/maps/QUORLAN.CFG"
    start_shell 80 25 "$WORK/maps"
    run_in_pane quorlan
    wait_for_counter 1 "SIGTERM during the editor"
    keys D
    wait_for "^X Exit" || fail "SIGTERM during the editor: nano did not start"
    manager=$(program_pid)
    editor=$(pgrep -P "$manager" -x nano) || fail "SIGTERM during the editor: nano is not the program's child"
    kill -s TERM "$manager"
    expect_code 143 "SIGTERM during the editor"
    expect_settings_restored "SIGTERM during the editor"
    expect_prompt_back "SIGTERM during the editor"
    [ "$(tm display-message -p -t main '#{alternate_on}')" = 0 ] || fail "SIGTERM during the editor: left on the alternate screen"
    if [ -n "$editor" ] && kill -0 "$editor" 2>/dev/null; then
        fail "SIGTERM during the editor: the editor still runs"
        kill -s KILL "$editor"
    fi
    printf '/bin/true\r\n' >"$WORK/maps/QUORLAN.CFG"
else
    fail "nano is not installed (the test command installs it)"
fi

# Stopped from outside: the shell gets its terminal back; continued, the main screen
# is drawn again and keys work.
start_shell 80 25 "$WORK/maps"
job_in_pane quorlan
wait_for_counter 1 "stop"
kill -s TSTP "$(program_pid)"
code=$(wait_for_exit) || fail "stop: the shell did not take over"
[ "$code" -gt 128 ] || fail "stop: the shell reports $code"
expect_settings_restored "stopped"
wait_for "Stopped" || fail "stop: the shell shows no stopped job"
expect_screen_lacks "Filename" "stopped"
command_line "fg"
wait_for_counter 1 "continued"
check_frame "continued"
keys Down
wait_for_counter 2 "continued, Down"
stty_before=$(cat "$WORK/stty.before")
keys Escape
wait_for_gone "Filename" || fail "continued: Esc does not end"
expect_prompt_back "continued"
command_line "stty -a >'$WORK/stty.after'; echo done"
wait_for_regex '^done$' || fail "continued: no settings read"
[ "$stty_before" = "$(cat "$WORK/stty.after")" ] || fail "continued: terminal settings changed"

finish
