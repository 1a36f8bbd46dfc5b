#!/usr/bin/env bash
# A printer that holds the program or leaves it, in a real terminal, with a printer
# pipe (QUORLAN_PRN naming a FIFO) and 1000 maps: one that reads slowly shows
# "Printing..." and a rising progress figure meanwhile; Ctrl-C while one never reads
# ends the program with 255; one whose reader goes away midway ends it with its
# runtime error, never with SIGPIPE. The terminal is as it was each time.
source "$(dirname "$0")/tmux_lib.sh"

"$SAMPLE_BIN" --many 1000 "$WORK/maps" >/dev/null
echo "/bin/true" >"$WORK/maps/QUORLAN.CFG"
question="Are you sure you wish to print the PUD directory? (Y/[N])"
mkfifo "$WORK/slow" "$WORK/never" "$WORK/gone"

# A slow printer: its pipe holds one page of memory, and it takes 1 KiB every 50 ms
# until the listing's last form feed and line end.
python3 - "$WORK/slow" "$WORK/printed" <<'READER' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)  # open at once, so the pipe is made small first
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
got = b""
while not got.endswith(b"\x0c\r\n"):
    got += os.read(fd, 1024)
    time.sleep(0.05)
open(sys.argv[2], "wb").write(got)
READER
reader=$!

start_shell 80 25 "$WORK/maps"
run_in_pane env QUORLAN_PRN="$WORK/slow" quorlan
wait_for "Filename" || fail "slow printer: no main screen"
keys p
wait_for "$question" || fail "slow printer: no question"
keys y
# While it prints: the figures on row 3, with "Printing..." on row 2.
figures=()
deadline=$((SECONDS + WAIT_SECONDS))
while [ $SECONDS -le $deadline ] && ! screen_text | grep -qF "Filename"; do
    if [ "$(screen_row 2)" = "Printing..." ] &&
        figure=$(screen_row 3 | grep -oE '^ *[0-9]+% complete' | grep -oE '[0-9]+'); then
        [ ${#figures[@]} -eq 0 ] || [ "${figures[-1]}" != "$figure" ] && figures+=("$figure")
    fi
    sleep 0.05
done
echo "figures seen while printing: ${figures[*]}"
if [ ${#figures[@]} -lt 2 ]; then
    fail "slow printer: fewer than two progress figures while it printed: ${figures[*]}"
else
    for ((i = 1; i < ${#figures[@]}; i++)); do
        [ "${figures[i]}" -gt "${figures[i - 1]}" ] || fail "slow printer: the figures do not rise: ${figures[*]}"
    done
fi
wait_for_process "$reader" "slow printer: the reader"
lines=$(tr -cd '\n' <"$WORK/printed" | wc -c)
[ "$lines" -eq 1004 ] || fail "slow printer: $lines lines printed"
keys Escape
expect_code 0 "slow printer"
expect_settings_restored "slow printer"

# A printer that never reads: Ctrl-C while it holds the program. (A process of its
# own holds the pipe open, so that no other one, the terminal's, inherits it.)
sleep 600 <>"$WORK/never" &
never=$!
start_shell 80 25 "$WORK/maps"
run_in_pane env QUORLAN_PRN="$WORK/never" quorlan
wait_for "Filename" || fail "printer that never reads: no main screen"
keys p y
wait_for "Printing..." || fail "printer that never reads: \"Printing...\" does not show"
keys C-c
expect_code 255 "Ctrl-C while the printer holds it"
expect_settings_restored "Ctrl-C while the printer holds it"
expect_prompt_back "Ctrl-C while the printer holds it"
expect_full_screen_gone "Ctrl-C while the printer holds it"
kill "$never"

# A printer whose reader goes away after a few bytes.
head -c 100 "$WORK/gone" >/dev/null &
start_shell 80 25 "$WORK/maps"
run_in_pane env QUORLAN_PRN="$WORK/gone" quorlan
wait_for "Filename" || fail "printer that goes away: no main screen"
keys p y
expect_code 101 "printer that goes away"
expect_settings_restored "printer that goes away"
expect_prompt_back "printer that goes away"
expect_full_screen_gone "printer that goes away"
expect_screen_has "Runtime error 101" "printer that goes away"

finish
