#!/usr/bin/env bash
# Brindex as a background job of an interactive shell: with /f it needs no keys, so it
# never touches the terminal's settings and is never stopped for it ("tty output").
source "$(dirname "$0")/tmux_lib.sh"

if [ -z "$BRINDEX_DIR" ] || [ ! -x "$BRINDEX_DIR/brindex" ]; then
    echo "SKIP: brindex is not built"
    exit 77
fi

"$SAMPLE_BIN" --many 30 "$WORK/maps" >/dev/null
start_shell 80 25 "$WORK/maps"
command_line "stty -a >'$WORK/stty.before'; brindex /f & wait \$!; echo \"background job ended: \$?\"; stty -a >'$WORK/stty.after'"
wait_for_regex '^background job ended: [0-9]+$' ||
    fail "the job did not end (the pane shows: $(screen_text | grep -i stopped))"
expect_screen_has "background job ended: 0" "background job"
expect_screen_lacks "Stopped" "background job"
expect_settings_restored "background job"
grep -q "^Total of 30 PUD file(s)" "$WORK/maps/BRINDEX.TXT" 2>/dev/null || fail "background job: BRINDEX.TXT is not complete"

finish
