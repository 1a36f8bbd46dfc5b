#!/usr/bin/env bash
# Map pictures and the browse mode in a real terminal: in and out of mode 13h with the
# main screen whole afterwards, a burst of keys in the browse mode all handled, and a
# map that fails while its picture is drawn leaving its message and a sane terminal.
source "$(dirname "$0")/tmux_lib.sh"

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")

start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
wait_for_counter 1 "start"

keys v
wait_for_gone "Filename" || fail "V: the main screen stays"
keys Escape
wait_for_counter 1 "after V"
check_frame "after V"

keys g
wait_for_gone "Filename" || fail "G: the main screen stays"
# 80 Downs at once: every one moves the selection, which stops at the last entry.
downs=()
for _ in $(seq 80); do downs+=(Down); done
keys "${downs[@]}"
sleep 0.5
keys Escape
wait_for_counter "$count" "80 Downs in the browse mode"
check_frame "after G"

keys Escape
expect_code 0 "Esc"
expect_settings_restored "Esc"
expect_prompt_back "Esc"
expect_full_screen_gone "Esc"

# --- A map cut short inside its grid while the program runs: error 100 with mode 13h
# on; a map removed: error 2 over the main screen.
for damage in cut removed; do
    mkdir -p "$WORK/$damage"
    "$SAMPLE_BIN" "$WORK/$damage" --editor /bin/true >/dev/null
    start_shell 80 25 "$WORK/$damage"
    run_in_pane quorlan
    wait_for_counter 1 "$damage: start"
    first=$(ls "$WORK/$damage" | grep -i '\.pud$' | LC_ALL=C sort | head -n 1)
    if [ "$damage" = cut ]; then
        truncate -s 9000 "$WORK/$damage/$first"
        expected=100
    else
        rm "$WORK/$damage/$first"
        expected=2
    fi
    keys v
    expect_code "$expected" "$damage"
    wait_for "Runtime error $expected" || fail "$damage: the message is not on the screen"
    expect_settings_restored "$damage"
    expect_prompt_back "$damage"
    expect_full_screen_gone "$damage"
done

finish
