#!/usr/bin/env bash
# Reads that would go on for minutes end at Ctrl-C, with 255 and the terminal as the
# user had it: D with a huge template of one line, Enter on a huge description of one
# line, and a QUORLAN.CFG of one huge line at start-up. A description that has become
# a link to /dev/zero since the load is never read.
source "$(dirname "$0")/tmux_lib.sh"

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")
maps="$WORK/maps"

# Waits until the program holds FILE open (the path a descriptor of it names), so that
# Ctrl-C comes while it reads.
wait_for_reading() {
    local file=$1 pid deadline=$((SECONDS + WAIT_SECONDS))
    pid=$(program_pid) || return 1
    while [ $SECONDS -le $deadline ]; do
        ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF -- "-> $file" && return 0
        sleep 0.05
    done
    echo "timed out waiting for the program to read $file"
    return 1
}

# Ctrl-C during the read: the program ends with 255 long before the read would.
interrupt_reading() {
    local file=$1 what=$2
    wait_for_reading "$file" || fail "$what: the program is not reading $file"
    [ -s "$WORK/code" ] && fail "$what: the program ended before Ctrl-C (code $(cat "$WORK/code"))"
    keys C-c
    expect_code 255 "$what"
    expect_settings_restored "$what"
    expect_prompt_back "$what"
    expect_full_screen_gone "$what"
    screen_text | grep -q '^^C$' || fail "$what: no '^C' on a line of its own"
}

# --- D on a map without a description, with a 20 GB template of zero bytes (sparse:
# it takes no room) and no line end.
rm -f "$maps/TEMPLATE.TXT"
truncate -s 20G "$maps/TEMPLATE.TXT"
start_shell 80 25 "$maps"
run_in_pane quorlan
wait_for_counter 1 "huge template"
keys s f
type_text "knoll"
keys Enter
wait_for "│KNOLL.PUD" || fail "huge template: KNOLL.PUD not found"
keys d
interrupt_reading "$maps/TEMPLATE.TXT" "Ctrl-C during D with a huge template"
rm -f "$maps/TEMPLATE.TXT"

# --- Enter on a description of one 20 GB line, and on one replaced by a link to
# /dev/zero after the load: the view sees that the link is no file, so the viewer's
# open fails at once (2) and nothing is read.
description=$(ls "$maps" | grep -i '^(2).*\.txt$')
mv "$maps/$description" "$WORK/$description"
truncate -s 20G "$maps/$description"
start_shell 80 25 "$maps"
run_in_pane quorlan
wait_for_counter 1 "huge description"
keys Enter
interrupt_reading "$maps/$description" "Ctrl-C during Enter on a huge description"

rm "$maps/$description"
mv "$WORK/$description" "$maps/$description"
start_shell 80 25 "$maps"
run_in_pane quorlan
wait_for_counter 1 "description linked to /dev/zero"
rm "$maps/$description"
ln -s /dev/zero "$maps/$description"
keys Enter
expect_code 2 "Enter on a description linked to /dev/zero"
expect_settings_restored "Enter on a description linked to /dev/zero"
expect_prompt_back "Enter on a description linked to /dev/zero"
expect_screen_has "Runtime error 2" "Enter on a description linked to /dev/zero"
rm "$maps/$description"

# --- A QUORLAN.CFG of one 20 GB line, at start-up.
mv "$maps/QUORLAN.CFG" "$WORK/QUORLAN.CFG"
truncate -s 20G "$maps/QUORLAN.CFG"
start_shell 80 25 "$maps"
run_in_pane quorlan
interrupt_reading "$maps/QUORLAN.CFG" "Ctrl-C while QUORLAN.CFG is read"
history_text | grep -qF "Loading Pud info.." && fail "Ctrl-C while QUORLAN.CFG is read: the load began"
mv "$WORK/QUORLAN.CFG" "$maps/QUORLAN.CFG"

finish
