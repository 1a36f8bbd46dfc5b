#!/usr/bin/env bash
# scripts/demo.sh keeps a demo folder it wrote before (with what the user wrote there)
# and writes it anew only when asked with --fresh. The script runs in a copy of the
# scripts folder whose build/ holds the real sample map writer and a stand-in for
# quorlan; cmake is a stand-in too, since building is not what is tested here.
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

[ "$failures" -eq 0 ] && echo PASS
[ "$failures" -eq 0 ]
