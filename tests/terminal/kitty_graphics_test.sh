#!/usr/bin/env bash
# The map picture in kitty, through the kitty graphics protocol (software OpenGL on the
# virtual display). Kitty keeps the bytes it gets (--dump-bytes), so that the test can
# tell whether browsing changed the picture by frame edits. The bytes are the protocol
# itself; kitty's own log of the commands it parsed changes form between
# versions (newer ones leave graphics commands out of it).
source "$(dirname "$0")/pixel_terminal_lib.sh"
check_terminal kitty kitty env LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE --dump-bytes "$WORK/kitty.bytes" \
    -o cursor_blink_interval=0 -o initial_window_width=80c -o initial_window_height=26c -o font_size=11 \
    -o remember_window_size=no -o enable_audio_bell=no
# The keys of every graphics command sent, one command a line, a comma at each end;
# 1313 is the picture's image id (the probe's edit is of its own image).
grep -aoE $'\e_G[^;\e]*' "$WORK/kitty.bytes" 2>/dev/null | sed 's/^._G/,/; s/$/,/' >"$WORK/kitty.commands"
# On a loaded machine every change has at times come whole, though the probe saw the
# edit answered (a whole picture is right, only longer): here only a note, while the
# choice itself is checked where the terminal is a test's own (the pty graphics test).
grep -q ',a=f,.*,i=1313,\|,i=1313,.*,a=f,' "$WORK/kitty.commands" ||
    echo "NOTE: kitty: no change of the picture was a frame edit in this run"
finish
