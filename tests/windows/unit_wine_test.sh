#!/usr/bin/env bash
# The Windows build's own tests (tests/windows/CMakeLists.txt), each run under Wine.
source "$(dirname "$0")/wine_lib.sh"
ctest --test-dir "$WINDOWS_BUILD" --output-on-failure --timeout 120 || fail "the Windows build's tests failed"
finish
