#!/usr/bin/env bash
# The layering of src/: the engine core (board, moves, eval, search) never
# includes a front end (ui, uci, shell), the directories include each other
# without a circle, so a front end can be added or changed without touching
# the search, and neither do the units (a .cpp with its header, or a header
# alone such as caldrix.h), so each one can be read, tested and changed
# knowing only what lies below it.
#   tests/include_graph.sh [SOURCE_DIR]
set -uo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top/src" || exit 1
status=0

# Every quoted include of a header in another directory, as "from to".
edges=$(grep -H '^#include "[a-z]*/' */*.cpp */*.h |
  sed -E 's|^([a-z]+)/[^:]*:#include "([a-z]+)/.*|\1 \2|' | awk '$1 != $2' | sort -u)
if [ -z "$edges" ]; then
  echo "no includes between directories found under $top/src" >&2
  exit 1
fi

bad=$(grep -nE '^#include "(ui|uci|shell|front)/' board/* moves/* eval/* search/*)
if [ -n "$bad" ]; then
  echo "the engine core includes a front end:" >&2
  echo "$bad" >&2
  status=1
fi

# The shared header declares only what lies below the front ends: a global
# of caldrix.h defined by a front end would tie the core to it unseen here.
shared=$(sed -nE 's/^extern [^;(]*[ *&]([A-Za-z_][A-Za-z0-9_]*)(\[[^]]*\])*;.*/\1/p' caldrix.h)
if [ -z "$shared" ]; then
  echo "no globals declared in caldrix.h found under $top/src" >&2
  exit 1
fi
for name in $shared; do
  defs=$(grep -nE "^[A-Za-z_][A-Za-z0-9_:<> ]*[ *&]$name(\[[^]]*\])*( *=[^=]| *;| *\{)" \
    shell/*.cpp ui/*.cpp uci/*.cpp front/*.cpp 2>/dev/null | grep -v ':extern ')
  if [ -n "$defs" ]; then
    echo "a front end defines $name, which caldrix.h declares for all:" >&2
    echo "$defs" >&2
    status=1
  fi
done

if ! loop=$(tsort <<<"$edges" 2>&1 >/dev/null) || [ -n "$loop" ]; then
  echo "directories include each other in a circle:" >&2
  echo "$loop" >&2
  status=1
fi
# Every quoted include between units, as "from to" (board/board.cpp and
# board/board.h are the unit board/board).
unit_edges=$(grep -H '^#include "' *.h */*.cpp */*.h |
  sed -E 's|^([^:]+)\.[a-z]+:#include "([^"]+)\.h".*|\1 \2|' | awk '$1 != $2' | sort -u)
if ! grep -q '^board/board ' <<<"$unit_edges"; then
  echo "no includes between units found under $top/src" >&2
  exit 1
fi

# A depth-first walk: an include of a unit still on the walk's path closes
# a circle, printed from that unit round to itself.
circles=$(awk '
  { if (!($1 in adj)) order[++n] = $1; adj[$1] = adj[$1] " " $2 }
  function visit(u,   i, m, next_units, v, j, circle) {
    state[u] = 1; path[++depth] = u
    m = split(adj[u], next_units, " ")
    for (i = 1; i <= m; i++) {
      v = next_units[i]
      if (state[v] == 1) {
        for (j = depth; path[j] != v; j--) ;
        circle = ""
        for (; j <= depth; j++) circle = circle path[j] " -> "
        print circle v
      } else if (!state[v]) visit(v)
    }
    depth--; state[u] = 2
  }
  END { for (k = 1; k <= n; k++) if (!state[order[k]]) visit(order[k]) }
' <<<"$unit_edges")
if [ -n "$circles" ]; then
  echo "units include each other in a circle:" >&2
  echo "$circles" >&2
  status=1
fi
exit $status
