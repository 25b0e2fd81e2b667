#!/usr/bin/env bash
# Pins the search's node-count signature: the last line of `caldrix bench`
# must be "Bench: N nodes M nps" with N the number in bench_signature.txt.
# A change that alters the search on purpose updates that number in the same
# commit, whose message ends with the line "Bench: N".
#
# The bench runs in a directory whose configuration file, personality file
# and environment would all change the search if it read them: the
# signature must belong to the code alone.
#   tests/bench_signature.sh PROGRAM
set -uo pipefail
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
pinned=$(tr -d '[:space:]' < "$here/bench_signature.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'HASH 4\nWSKILL 1\nBSKILL 1\nPERSON other.per\n' > "$work/Caldrix.cfg"
printf '0 person.use_window\n0 person.use_hash\n' > "$work/other.per"
cp "$work/other.per" "$work/default.per"

(cd "$work" && env -i PATH="$PATH" HOME="$work" PERSONALITYFILE=other.per \
   ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
   timeout 300 "$prog" bench > out 2> err)
status=$?
if [ "$status" -ne 0 ]; then
  echo "caldrix bench ended with status $status"
  cat "$work/err"
  exit 1
fi
last=$(tail -n 1 "$work/out")
if ! [[ $last =~ ^Bench:\ ([0-9]+)\ nodes\ [0-9]+\ nps$ ]]; then
  echo "last line is not \"Bench: N nodes M nps\": $last"
  cat "$work/out"
  exit 1
fi
nodes=${BASH_REMATCH[1]}
cat "$work/out"
if [ "$nodes" != "$pinned" ]; then
  echo "signature changed: Bench: $nodes, pinned $pinned (tests/bench_signature.txt)"
  exit 1
fi
echo "signature $nodes as pinned"
