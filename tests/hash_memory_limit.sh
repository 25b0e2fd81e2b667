#!/usr/bin/env bash
# Table sizes the machine cannot give are refused, and the engine plays on
# with the tables it had: the engine runs under an address-space limit of
# 512 MB, asks UCI's Hash and XBoard's memory for 64 MB (granted) and for
# 1000 MB (refused with a message), and still searches.
#   tests/hash_memory_limit.sh PROGRAM
set -uo pipefail
prog=$1
# A sanitizer's shadow memory needs terabytes of address space: such a build
# cannot start under the limit at all (77: ctest counts the test skipped).
if grep -aq __asan_init "$prog"; then
  echo "skipped: $prog is a sanitizer build"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
limit=$((512 * 1024 * 1024))

run() {  # run NAME: the commands on standard input, the output in NAME.out
  (cd "$work" && env -i PATH="$PATH" HOME="$work" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
     timeout 60 prlimit --as=$limit "$prog" > "$1.out" 2> "$1.err")
  local status=$?
  if [ "$status" -ne 0 ]; then
    echo "$1: the engine ended with status $status"
    cat "$work/$1.err"
    fail=1
  fi
}
expect() {  # expect NAME LINE-PATTERN (an extended regular expression for a whole line)
  if ! grep -Eqx "$2" "$work/$1.out"; then
    echo "$1: no line matches: $2"
    fail=1
  fi
}

printf '%s\n' uci 'setoption name Hash value 1000' 'setoption name Hash value 64' \
  'setoption name Hash value 1000' isready 'position startpos' 'go depth 4' quit | run uci
expect uci 'info string Hash of 1000 MB refused: only [0-9]+ MB of memory available; the tables stay at 16 MB'
expect uci 'info string Hash set to 64 MB'
expect uci 'info string Hash of 1000 MB refused: only [0-9]+ MB of memory available; the tables stay at 64 MB'
expect uci 'bestmove [a-h][1-8][a-h][1-8].*'

printf '%s\n' xboard 'protover 2' new 'memory 64' 'memory 1000' force \
  'setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1' 'sd 4' go quit | run xboard
expect xboard 'tellusererror Hash of 1000 MB refused: only [0-9]+ MB of memory available; the tables stay at 64 MB'
expect xboard 'move a1a8'

[ "$fail" -eq 0 ] && echo "refused sizes keep the tables under a 512 MB address-space limit"
exit "$fail"
