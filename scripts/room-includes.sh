#!/usr/bin/env bash
# Lists which rooms of native/src include which (room -> room: number of
# include lines) and fails when two rooms reach each other, directly or
# through others. A room is a folder directly under native/src.
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/native/src}"
cd "$src"

edges=$(grep -rHo --include='*.h' --include='*.cpp' '^#include "[a-z_]*/' . |
  sed -E 's|^\./([a-z_]+)/[^:]*:#include "([a-z_]+)/$|\1 \2|' |
  awk '$1 != $2' | sort | uniq -c | awk '{print $2, $3, $1}')

echo "Includes between rooms (from -> to: lines):"
if [ -n "$edges" ]; then
  echo "$edges" | awk '{printf "  %-12s -> %-12s %s\n", $1, $2, $3}'
fi

# Depth-first search over the room graph; prints each cycle found.
cycles=$(echo "$edges" | awk '
  NF == 3 { out[$1] = out[$1] " " $2; rooms[$1]; rooms[$2] }
  function visit(r,    nexts, n, i, to, k, path) {
    state[r] = 1; stack[++depth] = r
    n = split(out[r], nexts, " ")
    for (i = 1; i <= n; i++) {
      to = nexts[i]
      if (state[to] == 1) {
        path = to
        for (k = depth; k >= 1 && stack[k] != to; k--) path = stack[k] " -> " path
        print to " -> " path
        found = 1
      } else if (state[to] == 0) {
        visit(to)
      }
    }
    depth--; state[r] = 2
  }
  END { for (r in rooms) state[r] = 0; for (r in rooms) if (state[r] == 0) visit(r); exit found ? 1 : 0 }
' ) && status=0 || status=$?

if [ "$status" -ne 0 ]; then
  echo "Rooms that include each other:"
  echo "$cycles" | sed 's/^/  /'
  exit 1
fi
echo "No cycle between rooms."
