#!/usr/bin/env bash
# The map file commands in a real terminal: the map editor WAR2EDIT.EXE (a script that
# writes over the screen and asks for Enter) gets the terminal and the map's host name,
# the catalogue is reloaded and the main screen comes back whole; erasing the last map
# ends the program with its message left on the normal screen.
source "$(dirname "$0")/tmux_lib.sh"

mkdir -p "$WORK/maps"
"$SAMPLE_BIN" --map "$WORK/maps/rivers.pud" >/dev/null
"$SAMPLE_BIN" --map "$WORK/maps/zz.pud" >/dev/null
printf '/bin/true\r\n' >"$WORK/maps/QUORLAN.CFG"
cat >"$WORK/maps/WAR2EDIT.EXE" <<EOF
#!/bin/sh
printf '\033[2J\033[Hmap editor on %s\n' "\$1"
read line
cp zz.pud AA.PUD
EOF
chmod +x "$WORK/maps/WAR2EDIT.EXE"
count=2

start_shell 80 25 "$WORK/maps"
run_in_pane quorlan
wait_for_counter 1 "start"
keys e
wait_for "map editor on rivers.pud" || fail "WAR2EDIT.EXE did not start on rivers.pud"
keys Enter
wait_for "press a key to reload the PUD" || fail "no reload question after the map editor"
keys Space
count=3
wait_for_counter 1 "after the map editor"
check_frame "after the map editor"
[[ "$(screen_row 3)" =~ ^│AA\.PUD\  ]] || fail "after the map editor: AA.PUD not first: $(screen_row 3)"

# Erase all three maps; the last erase ends the program.
for n in 3 2 1; do
    keys DC
    wait_for "Are you sure you wish to erase the PUD file" || fail "no erase question ($n left)"
    keys y
    if [ "$n" -gt 1 ]; then
        count=$((n - 1))
        wait_for_counter 1 "after erasing ($count left)"
    fi
done
expect_code 0 "erasing the last map"
expect_settings_restored "erasing the last map"
expect_prompt_back "erasing the last map"
expect_full_screen_gone "erasing the last map"
[ "$(screen_text | grep -c '^No more PUDs to manage!$')" = 1 ] || fail "the last message is not on the normal screen"
[ "$(map_count "$WORK/maps")" = 0 ] || fail "maps left: $(ls "$WORK/maps")"

finish
