#!/usr/bin/env bash
# scripts/demo.sh keeps a demo folder it wrote before (with what the user wrote there)
# and writes it anew only when asked with --fresh. The script runs in a copy of the
# scripts folder whose build/ holds the real sample map writer and a stand-in for
# quorlan; cmake is a stand-in too, since building is not what is tested here. On a
# bare machine (stand-ins for dpkg-query, apt-get and id, no editor anywhere) the
# packages it installs as root are the ones it tells a plain user to install.
# Usage: demo_script_test.sh SOURCE_DIR MAKE_SAMPLE_MAPS
set -u
source_dir=${1:?usage: demo_script_test.sh SOURCE_DIR MAKE_SAMPLE_MAPS}
sample_bin=${2:?usage: demo_script_test.sh SOURCE_DIR MAKE_SAMPLE_MAPS}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorlan-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

root="$work/root"
mkdir -p "$root/scripts" "$root/build/tools" "$root/build/manager" "$work/bin"
cp "$source_dir/scripts/demo.sh" "$source_dir/scripts/ensure-packages.sh" "$root/scripts/"
: >"$root/build/CMakeCache.txt"
ln -s "$(realpath "$sample_bin")" "$root/build/tools/make-sample-maps"
cat >"$root/build/manager/quorlan" <<STUB
#!/bin/sh
pwd >"$work/quorlan.ran"
STUB
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
chmod +x "$root/build/manager/quorlan" "$work/bin/cmake"

# Runs the script with ARGS; 0 when it started quorlan in the demo folder.
demo() {
    rm -f "$work/quorlan.ran"
    PATH="$work/bin:$PATH" EDITOR=/bin/true bash "$root/scripts/demo.sh" "$@" </dev/null >"$work/demo.log" 2>&1 ||
        { fail "demo.sh $* failed: $(cat "$work/demo.log")"; return 1; }
    [ "$(cat "$work/quorlan.ran" 2>/dev/null)" = "$root/demo" ] || { fail "demo.sh $*: quorlan not started in demo/"; return 1; }
}

demo || exit 1
maps=$(ls "$root/demo" | grep -ci '\.pud$')
[ "$maps" -gt 0 ] || fail "the first run wrote no maps"
note="$root/demo/AMBUSH.TXT"
printf 'My own notes.\r\n' >"$note"
rm "$root/demo/KNOLL.PUD"

# Run again: the folder is the user's now.
demo
[ "$(cat "$note" 2>/dev/null)" = "$(printf 'My own notes.\r\n')" ] || fail "a second run lost the edited description file"
[ ! -e "$root/demo/KNOLL.PUD" ] || fail "a second run brought back an erased map"

# --fresh: the sample folder as the first run wrote it.
demo --fresh
[ ! -e "$note" ] || ! grep -q "My own notes" "$note" || fail "--fresh kept the edited description file"
[ -e "$root/demo/KNOLL.PUD" ] || fail "--fresh did not write the maps again"
[ "$(ls "$root/demo" | grep -ci '\.pud$')" = "$maps" ] || fail "--fresh wrote a different set of maps"

if PATH="$work/bin:$PATH" bash "$root/scripts/demo.sh" --bogus </dev/null >"$work/demo.log" 2>&1; then
    fail "an unknown option was accepted"
fi

# --- A bare machine: no package installed, no editor on PATH.
bare="$work/bare"
mkdir -p "$bare"
for tool in dirname grep rm; do ln -s "$(command -v "$tool")" "$bare/$tool"; done
cp "$work/bin/cmake" "$bare/"
printf '#!/bin/sh\nexit 1\n' >"$bare/dpkg-query"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/apt-get.ran" >"$bare/apt-get"
printf '#!/bin/sh\necho "$FAKE_UID"\n' >"$bare/id"
chmod +x "$bare"/*
# Runs the script as user FAKE_UID on the bare machine; its code.
bare_demo() {
    rm -f "$work/apt-get.ran" "$work/quorlan.ran"
    FAKE_UID=$1 PATH="$bare" VISUAL="" EDITOR="" "$BASH" "$root/scripts/demo.sh" --fresh </dev/null >"$work/demo.log" 2>&1
}
# The package names of an apt-get install line, sorted.
installed_names() { tr ' ' '\n' | grep -v '^-' | grep -vx -e apt-get -e install -e sudo | sort; }

if bare_demo 1000; then
    fail "a plain user without the packages was not stopped: $(cat "$work/demo.log")"
fi
printed=$(grep -o 'apt-get install.*' "$work/demo.log")
[ -n "$printed" ] || fail "no install command printed for a plain user: $(cat "$work/demo.log")"
[[ " $printed " == *" --no-install-recommends "* ]] || fail "the printed command installs Recommends: $printed"
installed_names <<<"$printed" | grep -qx nano || fail "the printed command has no editor: $printed"
[ ! -e "$work/apt-get.ran" ] || fail "apt-get was run for a plain user"

bare_demo 0 || fail "demo.sh as root on the bare machine failed: $(cat "$work/demo.log")"
ran=$(grep '^install ' "$work/apt-get.ran" 2>/dev/null)
[[ " $ran " == *" --no-install-recommends "* ]] || fail "root's install takes Recommends: $ran"
[ "$(installed_names <<<"$ran")" = "$(installed_names <<<"$printed")" ] ||
    fail "root installs other packages than a plain user is told to: '$ran' against '$printed'"
# apt-get here installs nothing: still no editor, so the demo names none.
[ "$(cat "$work/quorlan.ran" 2>/dev/null)" = "$root/demo" ] || fail "bare machine: quorlan not started in demo/"
[ ! -e "$root/demo/QUORLAN.CFG" ] || fail "QUORLAN.CFG names an editor that is not there: $(cat "$root/demo/QUORLAN.CFG")"

[ "$failures" -eq 0 ] && echo PASS
[ "$failures" -eq 0 ]
