#!/usr/bin/env bash
# Mode 13h under tmux, as block symbols: the picture views show their names and
# descriptions as text in their palette colours and the picture as block symbols, a
# burst of keys in the browse mode is handled whole, and Esc leaves nothing of it.
source "$(dirname "$0")/tmux_lib.sh"

make_demo "$WORK/maps"
count=$(map_count "$WORK/maps")
white="38;2;255;255;255" yellow="38;2;255;255;85" black="48;2;0;0;0"

# Only block elements and blanks in rows FROM..TO from column COLUMNS + 1 on, and some
# block elements among them.
expect_symbols_only() {
    local from=$1 to=$2 columns=$3 what=$4 others
    others=$(screen_text | sed -n "${from},${to}p" | while IFS= read -r line; do echo "${line:$columns}"; done |
        sed 's/[ ▀▁▂▃▄▅▆▇█▉▊▋▌▍▎▏▐░▒▓▔▕▖▗▘▙▚▛▜▝▞▟]//g' | tr -d '\n')
    [ -z "$others" ] || fail "$what: not block symbols: $others"
    screen_text | sed -n "${from},${to}p" | grep -q '[▀▁▂▃▄▅▆▇█▉▊▋▌▍▎▏▐▔▕▖▗▘▙▚▛▜▝▞▟]' ||
        fail "$what: no picture"
}

start_shell 80 25 "$WORK/maps"
# tmux is asked nothing: QUORLAN_GRAPHICS is not set, TMUX is.
run_in_pane env COLORTERM=truecolor TMUX=set quorlan
wait_for_counter 1 "start"
row=$(screen_row 3)
name=${row:1:12} name=${name%% *}
description=${row:14:31} description=${description%"${description##*[! ]}"}

# --- V: name on row 1 and description on row 2 in colour 15, the picture centred.
keys v
wait_for_gone "Filename" || fail "V: the main screen stays"
wait_for "$description" || fail "V: no description"
expect_row 1 "$name" "V: name"
expect_row 2 "$description" "V: description"
expect_colours 1 1 "$white $black" "V: name in colour 15"
expect_colours 2 1 "$white $black" "V: description in colour 15"
expect_symbols_only 3 25 0 "V"
keys Escape
wait_for_counter 1 "after V"
check_frame "after V"

# --- G: the names down the left, the selected one in colour 14, the description on
# the last row.
keys g
wait_for_gone "Filename" || fail "G: the main screen stays"
wait_for "$description" || fail "G: no description"
[[ "$(screen_row 25)" =~ ^\ +"$description"\ *$ ]] || fail "G: row 25 reads: $(screen_row 25)"
[[ "$(screen_row 2)" =~ ^\ +"$name"\ *$ ]] || fail "G: row 2 reads: $(screen_row 2)"
expect_colours 2 3 "$yellow $black" "G: selected name in colour 14"
expect_colours 3 3 "$white $black" "G: next name in colour 15"
expect_symbols_only 2 22 40 "G"
# 80 keys at once, 30 Down, 25 Up, 25 Down: the selection ends on entry 31 only when
# every one of them was handled.
burst=()
for _ in $(seq 30); do burst+=(Down); done
for _ in $(seq 25); do burst+=(Up); done
for _ in $(seq 25); do burst+=(Down); done
keys "${burst[@]}"
sleep 0.5
keys Escape
wait_for_counter 31 "80 keys in the browse mode"
check_frame "after G"
expect_screen_lacks "▀" "after G"
expect_screen_lacks "▄" "after G"

keys Escape
expect_code 0 "Esc"
expect_settings_restored "Esc"
expect_prompt_back "Esc"
expect_full_screen_gone "Esc"
finish
