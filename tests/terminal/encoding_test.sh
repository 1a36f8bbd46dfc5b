#!/usr/bin/env bash
# Names and typed text crossing between the UTF-8 terminal and the programs' code page
# 437: a folder name shown as it is named, a path typed with an accent stored for the
# host, and typed characters without a code page 437 form refused with a beep, never
# dropped unheard nor taken for the control keys whose pictures they are.
source "$(dirname "$0")/tmux_lib.sh"

# Every byte the pane's programs write, for counting bells.
capture_output() { : >"$WORK/output"; tm pipe-pane -t main -o "cat >>'$WORK/output'"; }
bells() { tr -cd '\a' <"$WORK/output" | wc -c; }
wait_for_bells() {
    local deadline=$((SECONDS + WAIT_SECONDS))
    while [ $SECONDS -le $deadline ]; do
        [ "$(bells)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$2: $(bells) bells, expected $1"
}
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

folder="$WORK/Cartes été"
make_demo "$folder"

# --- The folder in the lister's header.
if [ -n "$BRINDEX_DIR" ] && [ -x "$BRINDEX_DIR/brindex" ]; then
    start_shell 80 25 "$folder"
    run_in_pane brindex
    wait_for_regex '^More:$' || fail "brindex: no prompt"
    history_text | grep -qxF " WarCraft II PUD Directory Listing of $folder" ||
        fail "brindex: the header does not name the folder as it is named"
    keys Space
    expect_code 0 "brindex"
fi

# --- The editor path typed with an accent, and characters refused on the way.
rm "$folder/QUORLAN.CFG"
start_shell 80 25 "$folder"
capture_output
run_in_pane quorlan
wait_for_input_row ":" "dialogue"
type_text '/home/jos'
wait_for_input_row ':/home/jos' "typed text"
# ł and 中 have no code page 437 form; ←, ♪ and ◘ picture Esc, Enter and Backspace.
# Refused keys that come in one read beep once, so each waits for its own beep.
count=0
for refused in ł 中 ← ♪ ◘; do
    type_text "$refused"
    count=$((count + 1))
    wait_for_bells "$count" "refused character $refused"
done
type_text 'é/bin/vi'
wait_for_input_row ':/home/josé/bin/vi' "accent and refused characters"
wait_for_bells 5 "refused characters"
keys Enter
wait_for "Filename" || fail "dialogue: no main screen"
keys Escape
expect_code 0 "dialogue"
cfg=$(od -An -tx1 "$folder/QUORLAN.CFG" | tr -d ' \n')
[ "$cfg" = "$(printf '/home/josé/bin/vi\r\n' | od -An -tx1 | tr -d ' \n')" ] ||
    fail "QUORLAN.CFG is not the path in UTF-8: $cfg"

finish
