#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses what landed there as a user
# would: the three programs from P/bin, the manual pages through man -l.
# Usage: install_test.sh BUILD_DIR
set -u
build=${1:?usage: install_test.sh BUILD_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorlan-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix="$work/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install failed"
    exit 1
fi

for program in quorlan brindex make-sample-maps; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not an executable in PREFIX/bin"
done
for page in quorlan brindex; do
    file="$prefix/share/man/man1/$page.1"
    if [ ! -f "$file" ]; then
        fail "$page.1 is not in PREFIX/share/man/man1"
        continue
    fi
    # groff's warnings (bad requests, unknown macros) go to standard error.
    text=$(MANWIDTH=80 man --warnings -l "$file" 2>"$work/man.err")
    [ -s "$work/man.err" ] && fail "man -l $page.1 warns: $(cat "$work/man.err")"
    grep -q "^NAME" <<<"$text" || fail "man -l $page.1 renders no NAME section"
    grep -q "^ *$page " <<<"$text" || fail "man -l $page.1 does not name $page"
done

# The installed programs run on their own, away from the build tree.
maps="$work/maps"
if "$prefix/bin/make-sample-maps" "$maps" >"$work/sample.log" 2>&1; then
    (cd "$maps" && SOURCE_DATE_EPOCH=0 "$prefix/bin/brindex" /f >"$work/brindex.log" 2>&1)
    code=$?
    [ "$code" -eq 0 ] || fail "installed brindex /f ended with $code: $(cat "$work/brindex.log")"
    grep -q "^Total of [1-9][0-9]* PUD file(s)" "$maps/BRINDEX.TXT" 2>/dev/null ||
        fail "installed brindex wrote no listing of the sample maps"
    (cd "$maps" && QUORLAN_DISPLAY=headless QUORLAN_KEYS=/dev/null "$prefix/bin/quorlan" >/dev/null 2>&1)
    code=$?
    [ "$code" -eq 255 ] || fail "installed quorlan over the sample maps ended with $code, not 255 (keys used up)"
else
    fail "installed make-sample-maps failed: $(cat "$work/sample.log")"
fi

[ "$failures" -eq 0 ] && echo PASS
[ "$failures" -eq 0 ]
