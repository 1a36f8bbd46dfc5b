#!/usr/bin/env bash
# Makes the test run's Wine prefix: Wine's first start, once for all the Windows tests.
# Skipped (77) when Wine is not installed.
#   prefix_test.sh   (WINEPREFIX from CTest)
set -u
: "${WINEPREFIX:?WINEPREFIX must name the prefix to make}"
export WINEPREFIX WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
# No Mono or Gecko: nothing here needs .NET or HTML, and asking for them would hang.
export WINEDLLOVERRIDES="mscoree=;mshtml="
if ! command -v wine >/dev/null 2>&1; then
    echo "SKIP: wine is not installed (Debian: wine, wine64)"
    exit 77
fi
mkdir -p "$WINEPREFIX"
if [ ! -e "$WINEPREFIX/dosdevices/z:" ]; then
    wineboot --init >"$WINEPREFIX.log" 2>&1 || { cat "$WINEPREFIX.log"; echo "FAIL: wineboot failed"; exit 1; }
fi
# The prefix is written by the server as it ends.
wineserver -w
[ -e "$WINEPREFIX/dosdevices/z:" ] || { cat "$WINEPREFIX.log"; echo "FAIL: the prefix has no drive Z:"; exit 1; }
echo "PASS"
