#!/usr/bin/env bash
# The platform layer's include graph has no cycle: a header and its source count as
# one module, and every quoted include is an edge; tsort finds any loop.
# Each directory given is one graph (common, manager, lister).
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: include_graph_test.sh DIR..." >&2; exit 2; }
status=0
for dir in "$@"; do
(
cd "$dir"
edges=$(
  find . -name '*.cpp' -o -name '*.hpp' | sed 's|^\./||' | while read -r file; do
    from=${file%.*}
    grep -o '#include "[^"]*"' "$file" | sed 's/#include "\(.*\)"/\1/' | while read -r inc; do
      to=${inc%.*}
      [ "$to" != "$from" ] && echo "$from $to"
    done
  done
)
if ! out=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null); then
  echo "$dir: include cycle:" >&2
  echo "$out" >&2
  exit 1
fi
echo "$dir: no include cycle among $(printf '%s\n' "$edges" | wc -l) includes"
) || status=1
done
exit $status
