#!/usr/bin/env bash
# The engine core (board, moves, eval, search) links without a front end: no
# core object file refers to a symbol that a front-end object file (shell,
# ui, uci, front) defines. The include check cannot see such a dependency: a
# global declared in a shared header and defined by a front end, read by
# the core.
#   tests/core_objects.sh OBJECT...   (the object files of the engine library)
set -uo pipefail
core=()
front=()
for o in "$@"; do
  case "$o" in
    */src/board/* | */src/moves/* | */src/eval/* | */src/search/*) core+=("$o") ;;
    */src/shell/* | */src/ui/* | */src/uci/* | */src/front/*) front+=("$o") ;;
  esac
done
if [ ${#core[@]} -eq 0 ] || [ ${#front[@]} -eq 0 ]; then
  echo "no core or no front-end object files among the $# given" >&2
  exit 1
fi

# Strong definitions only: an inline function or a template that both sides
# instantiate is defined weakly in each and belongs to neither.
defined=$(nm --defined-only "${front[@]}" | awk 'NF == 3 && $2 ~ /^[BDGRST]$/ {print $3}' | sort -u)
if [ -z "$defined" ]; then
  echo "no symbols defined by the front-end object files" >&2
  exit 1
fi
status=0
for o in "${core[@]}"; do
  bad=$(comm -12 <(nm --undefined-only "$o" | awk '{print $NF}' | sort -u) <(echo "$defined"))
  if [ -n "$bad" ]; then
    echo "${o##*/src/} uses what a front end defines:" >&2
    c++filt <<<"$bad" | sed 's/^/  /' >&2
    status=1
  fi
done
exit $status
