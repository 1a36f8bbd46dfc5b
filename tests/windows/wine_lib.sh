# Shared by the Windows tests (sourced): the Windows programs built by build_test.sh
# and a Wine prefix made once per test run by prefix_test.sh.
#
# Environment (set by CTest): WINDOWS_BUILD (the Windows build folder), WINEPREFIX,
# SAMPLE_BIN (make-sample-maps of this build), TESTS_DIR.
# A test skips (77) only when the cross compiler or Wine is not installed; programs
# missing beside an installed compiler mean the Windows build failed, which fails.

set -u
: "${WINDOWS_BUILD:?WINDOWS_BUILD must name the Windows build folder}"
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the test run}"
export WINEPREFIX
# Wine's own messages would mix with the programs' output; no window is ever opened.
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY

MINGW_CXX=x86_64-w64-mingw32-g++-posix
if ! command -v "$MINGW_CXX" >/dev/null 2>&1; then
    echo "SKIP: $MINGW_CXX is not installed (Debian: g++-mingw-w64-x86-64-posix)"
    exit 77
fi
if ! command -v wine >/dev/null 2>&1; then
    echo "SKIP: wine is not installed (Debian: wine, wine64)"
    exit 77
fi

QUORLAN_EXE="$WINDOWS_BUILD/manager/quorlan.exe"
BRINDEX_EXE="$WINDOWS_BUILD/lister/brindex.exe"
for exe in "$QUORLAN_EXE" "$BRINDEX_EXE"; do
    if [ ! -f "$exe" ]; then
        echo "FAIL: $exe was not built (see the windows.build test)"
        exit 1
    fi
done
if [ ! -e "$WINEPREFIX/dosdevices/z:" ]; then
    echo "FAIL: the Wine prefix $WINEPREFIX has no drive Z: (see the windows.prefix test)"
    exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorlan-windows.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}
finish() {
    [ "$FAILURES" -gt 0 ] && exit 1
    echo "PASS"
    exit 0
}

# The Windows name of a host path: the prefix's drive Z: is the host's root.
windows_path() {
    local path
    path=$(cd "$1" 2>/dev/null && pwd -P || echo "$1")
    printf 'Z:%s' "${path//\//\\}"
}
