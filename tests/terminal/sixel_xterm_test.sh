#!/usr/bin/env bash
# The map picture in xterm as a VT340, which draws sixel (it starts with 16 colour
# registers: the program asks for 256).
source "$(dirname "$0")/pixel_terminal_lib.sh"
check_terminal xterm xterm xterm -geometry 80x26+0+0 -fa 'DejaVu Sans Mono' -fs 12 \
    -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*cursorBlink: false' -e
finish
