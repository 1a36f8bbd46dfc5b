#!/usr/bin/env bash
# What each program and the console's unit test link: read from their symbols, so a
# library pulled in by a stray dependency shows here.
#   links_test.sh BRINDEX QUORLAN CONSOLE_TEST
set -uo pipefail
brindex=$1 quorlan=$2 console_test=$3
failures=0

# BINARY WHAT PATTERN: the binary defines no symbol matching PATTERN.
lacks() {
    if grep -qE -- "$3" <<<"$(nm -C --defined-only "$1")"; then
        echo "FAIL: $(basename "$1") links $2"
        failures=$((failures + 1))
    fi
}
# BINARY WHAT PATTERN: the binary defines a symbol matching PATTERN.
has() {
    if ! grep -qE -- "$3" <<<"$(nm -C --defined-only "$1")"; then
        echo "FAIL: $(basename "$1") does not link $2"
        failures=$((failures + 1))
    fi
}

has "$brindex" "the plain presentation" 'platform::makePlainPresentation'
lacks "$brindex" "the terminal graphics" 'platform::makeTerminalGraphics|platform::GraphicsScreen'
grep -q chafa <<<"$(ldd "$brindex" 2>/dev/null)" && { echo "FAIL: brindex needs libchafa"; failures=$((failures + 1)); }
lacks "$quorlan" "the plain presentation" 'platform::makePlainPresentation'
has "$quorlan" "the terminal graphics" 'platform::makeTerminalGraphics'
lacks "$console_test" "a presentation" 'platform::makeTerminalPresentation|TerminalPresentation|HeadlessPresentation|makePlainPresentation'
lacks "$console_test" "the DOS services" 'platform::DirSearch|platform::TextFile'

[ $failures -eq 0 ] && echo "PASS"
exit $((failures > 0))
