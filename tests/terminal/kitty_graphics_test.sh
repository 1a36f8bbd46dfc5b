#!/usr/bin/env bash
# The map picture in kitty, through the kitty graphics protocol (software OpenGL on the
# virtual display).
source "$(dirname "$0")/pixel_terminal_lib.sh"
check_terminal kitty kitty env LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o cursor_blink_interval=0 \
    -o initial_window_width=80c -o initial_window_height=26c -o font_size=11 -o remember_window_size=no \
    -o enable_audio_bell=no
finish
