#!/usr/bin/env bash
# Builds the programs, writes a folder of generated sample maps to ./demo when there
# is none yet, and starts quorlan in it. A demo folder from an earlier run is kept as
# it is (description files written there are the user's); --fresh writes it anew.
# Usage: demo.sh [--fresh]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fresh=0
case "${1:-}" in
    "") ;;
    --fresh) fresh=1 ;;
    *)
        echo "usage: bash scripts/demo.sh [--fresh]" >&2
        exit 2
        ;;
esac
# The demo's QUORLAN.CFG names the user's own editor; a machine with none at all (a
# fresh one) gets a small terminal editor with the build's packages, so that D works.
find_editor() {
    local candidate path
    for candidate in "${VISUAL:-}" "${EDITOR:-}" nano vim vi; do
        [ -n "$candidate" ] || continue
        if path=$(command -v "$candidate" 2>/dev/null) && [ -x "$path" ]; then
            echo "$path"
            return 0
        fi
    done
    return 1
}
source "$root/scripts/ensure-packages.sh"
editor=$(find_editor) || editor=""
packages=("${BUILD_PACKAGES[@]}")
[ -n "$editor" ] || packages+=(nano)
ensure_packages "${packages[@]}"
[ -n "$editor" ] || editor=$(find_editor) || editor=""

# A build/ that the user configured already keeps its generator and settings.
settings=(-G Ninja -DQUORLAN_TESTS=OFF)
[ -f "$root/build/CMakeCache.txt" ] && settings=()
cmake -S "$root" -B "$root/build" "${settings[@]}" >/dev/null
cmake --build "$root/build" --target quorlan brindex make-sample-maps

if [ "$fresh" = 0 ] && [ -d "$root/demo" ]; then
    echo "Keeping demo/ as an earlier run left it (bash scripts/demo.sh --fresh writes it anew)."
    cd "$root/demo"
    exec "$root/build/manager/quorlan"
fi

# Without an editor the demo names none: Quorlan asks for one at its first start.
editor_option=()
if [ -n "$editor" ]; then
    editor_option=(--editor "$editor")
else
    echo "No text editor found: Quorlan will ask for the path of one."
fi
rm -rf "$root/demo"
"$root/build/tools/make-sample-maps" "$root/demo" "${editor_option[@]}"

cd "$root/demo"
exec "$root/build/manager/quorlan"
