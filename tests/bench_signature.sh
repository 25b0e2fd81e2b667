#!/usr/bin/env bash
# Pins the search's two node-count signatures: the last line of `caldrix
# bench` must be "Bench: N nodes M nps" (the built-in personality) with N the
# number in bench_signature.txt, and an earlier line "Bench shipped: N nodes
# M nps" (the shipped personality compiled in) with N the number in
# bench_signature_shipped.txt. A change that alters the search on purpose
# updates the number it moves in the same commit, whose message ends with
# the lines "Bench: N" and "Bench shipped: N".
#
# The bench runs in a directory whose configuration file, personality file
# and environment would all change the search if it read them: the
# signature must belong to the code alone. The same holds for "bench" in a
# UCI session with other settings in force: its two numbers are checked too.
#   tests/bench_signature.sh PROGRAM
set -uo pipefail
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
pinned=$(tr -d '[:space:]' < "$here/bench_signature.txt")
pinned_shipped=$(tr -d '[:space:]' < "$here/bench_signature_shipped.txt")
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
shipped_lines=$(grep -c '^Bench shipped: ' "$work/out")
shipped=$(sed -n 's/^Bench shipped: \([0-9][0-9]*\) nodes [0-9][0-9]* nps$/\1/p' "$work/out")
if [ "$shipped_lines" != 1 ] || [ -z "$shipped" ]; then
  echo "no single line \"Bench shipped: N nodes M nps\""
  exit 1
fi
status=0
if [ "$nodes" != "$pinned" ]; then
  echo "signature changed: Bench: $nodes, pinned $pinned (tests/bench_signature.txt)"
  status=1
fi
if [ "$shipped" != "$pinned_shipped" ]; then
  echo "signature changed: Bench shipped: $shipped, pinned $pinned_shipped" \
       "(tests/bench_signature_shipped.txt)"
  status=1
fi

(cd "$work" && printf 'uci\nsetoption name SyzygyPath value %s\nsetoption name MultiPV value 3\nsetoption name Threads value 2\nsetoption name UCI_LimitStrength value true\nsetoption name UCI_Chess960 value true\nbench\n' "$here/data/syzygy" |
   env -i PATH="$PATH" HOME="$work" PERSONALITYFILE=other.per \
   ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
   timeout 300 "$prog" > uci.out 2> uci.err)
uci_nodes=$(sed -n 's/^Bench: \([0-9][0-9]*\) nodes [0-9][0-9]* nps$/\1/p' "$work/uci.out")
uci_shipped=$(sed -n 's/^Bench shipped: \([0-9][0-9]*\) nodes [0-9][0-9]* nps$/\1/p' "$work/uci.out")
if [ "$uci_nodes" != "$pinned" ] || [ "$uci_shipped" != "$pinned_shipped" ]; then
  echo "UCI bench: Bench: ${uci_nodes:-none}, Bench shipped: ${uci_shipped:-none};" \
       "pinned $pinned and $pinned_shipped"
  cat "$work/uci.out" "$work/uci.err"
  status=1
fi
[ "$status" -eq 0 ] && echo "signatures $nodes and shipped $shipped as pinned, also under UCI"
exit "$status"
