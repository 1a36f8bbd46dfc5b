#!/usr/bin/env bash
# Shared by the pixel terminal tests (sourced): mode 13h pixel-exact in a real terminal
# on a virtual X display. A screenshot of the map picture must show the headless run's
# frame at one whole scale, every pixel in its palette colour, also as browse mode's
# keys change it; after Esc the terminal must look exactly as it did before the
# picture, and Esc again ends the program.
#
# A test is skipped (exit 77, with the reason) when the X server or its terminal cannot
# run here; it never passes then.
set -u
: "${QUORLAN_BIN:?QUORLAN_BIN must name the quorlan binary}"
: "${SAMPLE_BIN:?SAMPLE_BIN must name make-sample-maps}"
HERE=$(cd "$(dirname "$0")" && pwd)
WAIT_SECONDS=${WAIT_SECONDS:-30}
# The terminals draw UTF-8 only in a UTF-8 locale, which the machine may not have set.
export LC_ALL=C.UTF-8
FAILURES=0

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

for tool in Xvfb xdotool import convert python3; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/ensure-packages.sh lists it)"
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorlan-pixels.XXXXXX")
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# A display of our own; Xvfb names a free number itself.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.05
done
[ -s "$WORK/display" ] || skip "Xvfb did not start: $(tail -n 3 "$WORK/xvfb.log")"
export DISPLAY=":$(cat "$WORK/display")"

"$SAMPLE_BIN" "$WORK/maps" --editor /bin/true >/dev/null || { echo "FAIL: make-sample-maps failed"; exit 1; }

# The frame the map picture draws, from a headless run with the same keys.
echo 'v Esc Esc' >"$WORK/keys"
(cd "$WORK/maps" && QUORLAN_DISPLAY=headless QUORLAN_KEYS="$WORK/keys" QUORLAN_SNAPSHOTS="$WORK/snapshots" \
    "$QUORLAN_BIN" >/dev/null 2>&1)
frame=$(ls "$WORK"/snapshots/*.frame 2>/dev/null | head -n 1)
[ -n "$frame" ] || { echo "FAIL: the headless run wrote no frame"; exit 1; }
convert "${frame%.frame}.png" -depth 8 "$WORK/picture.ppm"

# The frames of browse mode: its first map, then the map two Downs further, which the
# terminal is sent as a change to the picture it shows.
echo 'g Down Down Esc Esc' >"$WORK/browse-keys"
(cd "$WORK/maps" && QUORLAN_DISPLAY=headless QUORLAN_KEYS="$WORK/browse-keys" \
    QUORLAN_SNAPSHOTS="$WORK/browse-snapshots" "$QUORLAN_BIN" >/dev/null 2>&1)
browse_first=$(ls "$WORK"/browse-snapshots/*.frame 2>/dev/null | head -n 1)
browse_last=$(ls "$WORK"/browse-snapshots/*.frame 2>/dev/null | tail -n 1)
[ -n "$browse_first" ] && [ "$browse_first" != "$browse_last" ] ||
    { echo "FAIL: the headless browse run wrote no changing frames"; exit 1; }
convert "${browse_first%.frame}.png" -depth 8 "$WORK/browse-first.ppm"
convert "${browse_last%.frame}.png" -depth 8 "$WORK/browse-last.ppm"

# The window of the terminal started last (its first top-level window).
terminal_window() { xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n 1; }
shot() { import -window "$1" -depth 8 "$WORK/$2.ppm" 2>/dev/null; }

# One terminal: NAME, the package it comes in, then the command that starts it; the
# command to run in it follows that.
check_terminal() {
    local name=$1 package=$2
    shift 2
    command -v "$name" >/dev/null 2>&1 || skip "$name is not installed (package $package)"
    check_in_terminal "$name" "$@"
}

check_in_terminal() {
    local name=$1
    shift
    PICTURE_AT=""
    rm -f "$WORK/code"
    "$@" bash -c 'cd "$0" && COLORTERM=truecolor "$1"; echo $? >"$2"; sleep 60' "$WORK/maps" "$QUORLAN_BIN" "$WORK/code" \
        >"$WORK/$name.log" 2>&1 &
    local pid=$!
    PIDS+=("$pid")
    local window
    window=$(timeout 20 bash -c "$(declare -f terminal_window); terminal_window $pid")
    if [ -z "$window" ]; then
        skip "$name could not open its window: $(tail -n 3 "$WORK/$name.log" | tr '\n' ' ')"
    fi
    xdotool windowfocus --sync "$window" 2>/dev/null

    # The main screen has come when two shots a moment apart agree and a third of the
    # window is its blue.
    local deadline=$((SECONDS + WAIT_SECONDS))
    while [ $SECONDS -le $deadline ]; do
        shot "$window" before && sleep 0.3 && shot "$window" again &&
            cmp -s "$WORK/before.ppm" "$WORK/again.ppm" &&
            [ "$(convert "$WORK/before.ppm" -fill black +opaque 'rgb(0,0,170)' -fill white -opaque 'rgb(0,0,170)' \
                -format '%[fx:mean > 0.3]' info:)" = 1 ] && break
        sleep 0.2
    done
    [ $SECONDS -le $deadline ] || { fail "$name: no main screen"; kill "$pid"; return; }

    xdotool key v
    expect_picture "$name" "$window" "$frame" "$WORK/picture.ppm"
    xdotool key Escape
    expect_screen_as_before "$name" "$window"

    # Browsing: the picture drawn anew, then changed by keys, exact each time.
    xdotool key g
    expect_picture "$name, browsing" "$window" "$browse_first" "$WORK/browse-first.ppm"
    xdotool key Down Down
    expect_picture "$name, two maps on" "$window" "$browse_last" "$WORK/browse-last.ppm"
    xdotool key Up Up
    expect_picture "$name, back to the first map" "$window" "$browse_first" "$WORK/browse-first.ppm"
    xdotool key Escape
    expect_screen_as_before "$name, after browsing" "$window"

    xdotool key Escape
    deadline=$((SECONDS + WAIT_SECONDS))
    while [ $SECONDS -le $deadline ] && [ ! -s "$WORK/code" ]; do sleep 0.1; done
    [ "$(cat "$WORK/code" 2>/dev/null)" = 0 ] || fail "$name: exit code $(cat "$WORK/code" 2>/dev/null)"
    kill "$pid" 2>/dev/null
    # What the terminal writes of its own (its log, kitty's byte dump) is whole only once
    # it has gone: a process that has ended but is not yet waited for shows as Z.
    deadline=$((SECONDS + WAIT_SECONDS))
    while [ $SECONDS -le $deadline ]; do
        case "$(ps -o stat= -p "$pid" 2>/dev/null)" in "" | Z*) break ;; esac
        sleep 0.1
    done
}

# NAME WINDOW FRAME PICTURE: the window shows the frame pixel-exact before long.
expect_picture() {
    local name=$1 window=$2 frame=$3 picture=$4 found=""
    local deadline=$((SECONDS + WAIT_SECONDS))
    while [ $SECONDS -le $deadline ]; do
        sleep 0.3
        shot "$window" shown || continue
        found=$(python3 "$HERE/support/picture_on_screen.py" "$WORK/shown.ppm" "$frame" "$picture") && break
    done
    echo "$name: $found"
    [ $SECONDS -le $deadline ] || fail "$name: $found"
    # Every picture of one terminal lies where its first did: a change drawn in pieces
    # must land over the picture, not beside it.
    local at=${found%%, scale*}
    if [ -z "$PICTURE_AT" ]; then
        PICTURE_AT=$at
    elif [ "$at" != "$PICTURE_AT" ]; then
        fail "$name: $at, not $PICTURE_AT as before"
    fi
}

# NAME WINDOW: the window looks again as it did before the picture.
expect_screen_as_before() {
    local name=$1 window=$2
    local deadline=$((SECONDS + WAIT_SECONDS))
    while [ $SECONDS -le $deadline ]; do
        sleep 0.3
        shot "$window" after && cmp -s "$WORK/before.ppm" "$WORK/after.ppm" && break
    done
    if ! cmp -s "$WORK/before.ppm" "$WORK/after.ppm"; then
        fail "$name: after Esc the terminal does not look as before the picture"
        cp "$WORK/before.ppm" "$WORK/after.ppm" "${TMPDIR:-/tmp}/" 2>/dev/null
    fi
}

finish() {
    [ "$FAILURES" -gt 0 ] && exit 1
    echo "PASS"
    exit 0
}
