#!/usr/bin/env bash
# An installed engine, started in a directory of its own as a GUI starts it,
# plays with the shipped settings and book installed beside it: the same
# node counts as the build-tree engine started in run/. A build-tree engine
# in an empty directory still starts on the built-in defaults.
#   tests/install.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
prog=$build/caldrix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install"
mkdir -p "$work/run" "$work/empty"
cp "$src"/run/Caldrix.cfg "$src"/run/*.per "$src"/run/*.wts "$build/share/Caldrix.dat" "$work/run/"

# Three positions searched to a fixed depth, one run each (a line sent
# during a search would end it); the last line of each search is compared.
fens=(
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
  'r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R b KQkq - 0 5'
  '8/2k5/3p4/p2P1p2/P2P1P2/8/8/4K3 w - - 0 1'
)
search() {  # DIR PROGRAM OUT
  for fen in "${fens[@]}"; do
    printf 'uci\nsetoption name OwnBook value false\nposition fen %s\ngo depth 7\n' "$fen" |
      (cd "$1" && env -i PATH="$PATH" HOME="$work" "$2" 2>&1)
  done > "$3"
}
# The last full report line: on a loaded machine a search past a second also
# reports its current move ("info depth 7 currmove ...").
nodes() { awk '/^info depth .* nodes / {n=$0} /^bestmove/ {print n; print}' "$1" | sed -E 's/ (time|nps) [0-9]+//g'; }

search / "$work/prefix/bin/caldrix" "$work/installed.out"
search "$work/run" "$prog" "$work/run.out"

grep -q "^Loading Opening Book $work/prefix/share/caldrix/Caldrix.dat \.\.\. OK" "$work/installed.out" ||
  fail "the installed engine did not load its book: $(head -5 "$work/installed.out")"
grep -q "^Loading Personality File $work/prefix/share/caldrix/tuned.per \.\.\. OK" "$work/installed.out" ||
  fail "the installed engine did not load its personality"
grep -q "^info string settings: $work/prefix/share/caldrix/Caldrix.cfg; personality: $work/prefix/share/caldrix/tuned.per; book: $work/prefix/share/caldrix/Caldrix.dat; network: built-in network$" "$work/installed.out" ||
  fail "the installed engine did not tell a UCI front end which settings it loaded"
grep -q "Weights file not loaded" "$work/installed.out" && fail "the installed personality lost its weights file"
[ "$(nodes "$work/installed.out" | wc -l)" -eq 6 ] || fail "three searches expected: $(nodes "$work/installed.out")"
diff <(nodes "$work/run.out") <(nodes "$work/installed.out") || fail "node counts differ from the engine in run/"

(cd "$work/empty" && env -i PATH="$PATH" HOME="$work" "$prog" < /dev/null > "$work/empty.out" 2>&1)
head -1 "$work/empty.out" | grep -qx "Could not Load Config File Caldrix.cfg.  Continuing..." ||
  fail "the build-tree engine found settings in an empty directory: $(head -1 "$work/empty.out")"
echo "ok"
