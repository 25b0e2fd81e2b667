#!/usr/bin/env bash
# The layering of src/: the engine core (board, moves, eval, search) never
# includes a front end (ui, uci, shell), and the directories include each
# other without a circle, so a front end can be added or changed without
# touching the search.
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

bad=$(grep -nE '^#include "(ui|uci|shell)/' board/* moves/* eval/* search/*)
if [ -n "$bad" ]; then
  echo "the engine core includes a front end:" >&2
  echo "$bad" >&2
  status=1
fi

if ! loop=$(tsort <<<"$edges" 2>&1 >/dev/null) || [ -n "$loop" ]; then
  echo "directories include each other in a circle:" >&2
  echo "$loop" >&2
  status=1
fi
exit $status
