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
source "$root/scripts/ensure-packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}"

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

# The demo's QUORLAN.CFG names the user's own editor.
editor=""
for candidate in "${VISUAL:-}" "${EDITOR:-}" nano vim vi; do
    [ -n "$candidate" ] || continue
    if path=$(command -v "$candidate" 2>/dev/null) && [ -x "$path" ]; then
        editor=$path
        break
    fi
done
# None at all (a fresh machine): a small terminal editor, so that D works.
if [ -z "$editor" ]; then
    ensure_packages nano || true
    editor=$(command -v nano 2>/dev/null || true)
fi
if [ -z "$editor" ]; then
    echo "No text editor found: D (edit a description) will say it cannot run /usr/bin/nano."
    editor=/usr/bin/nano
fi
rm -rf "$root/demo"
"$root/build/tools/make-sample-maps" "$root/demo" --editor "$editor"

cd "$root/demo"
exec "$root/build/manager/quorlan"
