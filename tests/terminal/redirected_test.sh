#!/usr/bin/env bash
# Brindex with its standard streams redirected, run from a real terminal: standard
# output alone decides where the listing goes; the banner comes first; Ctrl-C ends a
# redirected run like any other; a description's bytes never act on the terminal.
source "$(dirname "$0")/tmux_lib.sh"

if [ -z "$BRINDEX_DIR" ] || [ ! -x "$BRINDEX_DIR/brindex" ]; then
    echo "SKIP: brindex is not built"
    exit 77
fi

"$SAMPLE_BIN" --many 3000 "$WORK/big" >/dev/null
"$SAMPLE_BIN" --many 30 "$WORK/hostile" >/dev/null
# A description that sets the window title (OSC 0 ... BEL) and clears the screen.
"$SAMPLE_BIN" --map "$WORK/hostile/TITLE.PUD" --desc-hex 1b5d303b6f776e6564071b5b324a41 >/dev/null

# The banner reaches standard error at once: first in a file that takes both.
start_shell 80 25 "$WORK/big"
run_in_pane "brindex > $WORK/both.txt 2>&1"
expect_code 0 "both streams in one file"
[ "$(head -n 1 "$WORK/both.txt")" = $'Brindex - WarCraft II PUD directory lister\r' ] ||
    fail "both streams in one file: the first line is not the banner: $(head -n 1 "$WORK/both.txt")"
grep -q "^Total of 3000 PUD file(s)" "$WORK/both.txt" || fail "both streams in one file: no footer"

# Stops the program PID and waits until it is stopped for certain (a stop still on its
# way when the interrupt arrives would let the program take the interrupt first,
# unseen here): 0 when stopped, 1 when it ended instead, 2 when it did neither.
stop_program() {
    local pid=$1 state deadline=$((SECONDS + WAIT_SECONDS))
    kill -STOP "$pid" 2>/dev/null || return 1
    while [ $SECONDS -le $deadline ]; do
        state=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | cut -c1)
        [ "$state" = T ] && return 0
        { [ -z "$state" ] || [ "$state" = Z ]; } && return 1
        read -r -t 0.01 -u "$never" || true
    done
    fail "Ctrl-C: the program never stopped"
    return 2
}

# The map file the program PID holds open, by its name.
open_map() { find "/proc/$1/fd" -mindepth 1 -printf '%l\n' 2>/dev/null | grep -m 1 -oE '[^/]+\.PUD$'; }

# Ctrl-C halfway through a redirected listing: exit code 255, "^C" on the terminal,
# and the listing holds whole lines only, those of the maps before the one being read
# when the interrupt came, with no footer and nothing of the console's.
# The program runs in spells of a millisecond until it is stopped with lines in the
# file and a map open: a map is open from its finding until its head is read, before
# its line, so the listing is still going on. Stopped on lines in the file alone, a
# loaded machine may let it run to its end in one spell, and a Ctrl-C there, once
# the program has given the interrupt back, kills it (and the pane's shell then drops
# the rest of `run`, so no exit code comes). Returns 2 when the program ended before it
# was caught listing.
interrupt_listing() {
    local pid open="" deadline
    start_shell 80 25 "$WORK/big"
    run_in_pane "bash -c 'kill -STOP \$\$; exec brindex' > $WORK/cut.txt"
    pid=$(program_pid) || { fail "Ctrl-C: the program did not start"; return 1; }
    deadline=$((SECONDS + WAIT_SECONDS))
    while [ -z "$open" ]; do
        [ $SECONDS -le $deadline ] || { fail "Ctrl-C: the program was never caught listing"; return 1; }
        kill -CONT "$pid" 2>/dev/null
        read -r -t 0.001 -u "$never" || true  # no process started: a spell stays short
        stop_program "$pid"
        case $? in
            1) wait_for_exit >/dev/null; return 2 ;;
            2) return 1 ;;
        esac
        [ -s "$WORK/cut.txt" ] && open=$(open_map "$pid")
    done
    keys C-c
    # The interrupt is pending while the program is stopped; it acts once it runs on.
    deadline=$((SECONDS + WAIT_SECONDS))
    until grep -qE '^(ShdPnd|SigPnd):\s*0*[2367abef]$' "/proc/$pid/status" 2>/dev/null; do
        [ $SECONDS -le $deadline ] || { fail "Ctrl-C: the interrupt never reached the program"; break; }
        sleep 0.01
    done
    kill -CONT "$pid"
    expect_code 255 "Ctrl-C"
    expect_settings_restored "Ctrl-C"
    expect_screen_has "^C" "Ctrl-C"
    [ "$(grep -c "^MAP0" "$WORK/cut.txt")" -gt 0 ] || fail "Ctrl-C: no map line was listed before the interrupt"
    grep -q "Total of" "$WORK/cut.txt" && fail "Ctrl-C: the listing went on to its footer"
    grep -qF "^C" "$WORK/cut.txt" && fail "Ctrl-C: console text went into the listing"
    [ -z "$(tail -c 2 "$WORK/cut.txt")" ] || [ "$(tail -c 2 "$WORK/cut.txt" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
        fail "Ctrl-C: the listing ends in a cut line"
    # The map lines are those of the whole listing above, up to the map that was open.
    grep -a '^MAP' "$WORK/both.txt" | sed "/^$open /,\$d" >"$WORK/cut.expected"
    grep -a '^MAP' "$WORK/cut.txt" | cmp -s - "$WORK/cut.expected" ||
        fail "Ctrl-C while $open was read: the map lines are not those before it: $(grep -a '^MAP' "$WORK/cut.txt" | tail -n 1 | cut -c1-12)"
    return 0
}

mkfifo "$WORK/never"
exec {never}<>"$WORK/never"  # never written: a read from it with a timeout is a wait
# A machine loaded enough to let one spell run the whole listing may do so for several
# runs in a row.
for attempt in $(seq 20); do
    interrupt_listing
    outcome=$?
    [ $outcome = 2 ] || break
    [ $attempt -lt 20 ] || fail "Ctrl-C: the listing was over each time before the program was caught listing"
done

# Standard input not a terminal, standard output the terminal: the listing is shown
# and paged in the terminal, its description bytes as glyphs; title, screen and
# normal screen stay as they were.
for how in "< /dev/null" "true |"; do
    start_shell 80 60 "$WORK/hostile"  # tall enough that nothing scrolls away
    command_line "printf '\\033]0;before\\007'; echo MARKER-LINE"
    wait_for_regex '^MARKER-LINE$' >/dev/null || fail "$how: the marker did not show"
    title=$(tm display-message -p -t main '#{pane_title}')
    if [ "$how" = "true |" ]; then
        run_in_pane "bash -c 'true | brindex'"
    else
        run_in_pane "bash -c 'brindex < /dev/null'"
    fi
    # The page prompt takes its key from the terminal.
    wait_for_regex '^More:$' >/dev/null || fail "$how: no page prompt"
    keys Space
    expect_code 0 "$how"
    expect_settings_restored "$how"
    expect_prompt_back "$how"
    [ "$(tm display-message -p -t main '#{pane_title}')" = "$title" ] || fail "$how: the title changed"
    [ "$(tm display-message -p -t main '#{alternate_on}')" = 0 ] || fail "$how: left on the alternate screen"
    expect_screen_has "MARKER-LINE" "$how: the screen was cleared"
    expect_screen_has "TITLE.PUD      ←]0;owned←[2JA" "$how: the description is not shown as glyphs (the bell rings)"
done

finish
