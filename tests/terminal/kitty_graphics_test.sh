#!/usr/bin/env bash
# The map picture in kitty, through the kitty graphics protocol (software OpenGL on the
# virtual display). Kitty logs the commands it gets (--dump-commands), so that the test
# sees that browsing changed the picture by frame edits, which kitty makes.
source "$(dirname "$0")/pixel_terminal_lib.sh"
check_terminal kitty kitty env LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE --dump-commands -o cursor_blink_interval=0 \
    -o initial_window_width=80c -o initial_window_height=26c -o font_size=11 -o remember_window_size=no \
    -o enable_audio_bell=no
# 1313: the picture's image id (the probe's edit is of its own image).
grep -q "'action': b'f', .*'id': 1313," "$WORK/kitty.log" || fail "kitty: no change of the picture was a frame edit"
finish
