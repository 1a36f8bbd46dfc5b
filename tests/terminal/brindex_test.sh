#!/usr/bin/env bash
# Brindex in the user's terminal: the listing written at the cursor like any
# command-line program, paged with a prompt, description bytes shown as glyphs (only
# bell, backspace, line feed and carriage return act), and the terminal as it was after.
source "$(dirname "$0")/tmux_lib.sh"

if [ -z "$BRINDEX_DIR" ] || [ ! -x "$BRINDEX_DIR/brindex" ]; then
    echo "SKIP: brindex is not built"
    exit 77
fi

"$SAMPLE_BIN" --many 30 "$WORK/maps" >/dev/null
# A description that would clear the screen if its bytes reached the terminal as they are.
"$SAMPLE_BIN" --map "$WORK/maps/CTRL.PUD" --desc-hex 411b5b324a1b5d323b7469746c6507423f >/dev/null

start_shell 80 25 "$WORK/maps"
run_in_pane brindex
wait_for_regex '^More:$' || fail "no prompt after the first page"
history_text | grep -qxF "Brindex - WarCraft II PUD directory lister" || fail "first page: no banner"
history_text | grep -qxF " WarCraft II PUD Directory Listing of $WORK/maps" || fail "first page: no header"
history_text | grep -qF "CTRL.PUD       A←[2J←]2;title" || fail "control bytes: the description is not shown as glyphs"
keys Space
wait_for "Total of 31 PUD file(s), occupying" || fail "no footer"
expect_code 0 "listing"
expect_settings_restored "listing"
expect_prompt_back "listing"
history_text | grep -q "^More:" && fail "the prompt was not replaced"
[ "$(history_text | grep -c '^MAP000[0-9][0-9].PUD ')" = 30 ] || fail "not every map line is in the terminal"
history_text | grep -qF "Brindex - WarCraft II PUD directory lister" || fail "the banner is gone: the screen was cleared"

# Ctrl-C at the prompt.
start_shell 80 25 "$WORK/maps"
run_in_pane brindex
wait_for_regex '^More:$' || fail "Ctrl-C: no prompt"
keys C-c
expect_code 255 "Ctrl-C"
expect_settings_restored "Ctrl-C"
expect_prompt_back "Ctrl-C"
[ "$(screen_text | grep -c '^More:^C$')" = 1 ] || fail "Ctrl-C: '^C' is not written after the prompt"

finish
