#!/usr/bin/env bash
# The tools refuse what they cannot do before they start on it: an output
# that cannot be written (a run of hours must not fail at its end) and a
# position the engine cannot play from. Each row: the line the tool must
# print, then its arguments; every row must end with status 1.
#   tests/tool_refusals.sh PROGRAM SOURCE_DIR
set -uo pipefail
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
top=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$top/tests/tune/games.pgn" "$top/data/selfplay-sample.txt" "$top/run/caldrix.nnue" .
nodir=/nonexistent/dir
fail=0
while IFS='|' read -r expected args; do
  [ -z "$expected" ] && continue
  read -ra argv <<<"$args"
  argv=("${argv[@]//_/ }")  # a blank inside one argument is written "_"
  env -i PATH="$PATH" HOME="$work" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" timeout 60 "$prog" "${argv[@]}" < /dev/null > out 2>&1
  status=$?
  if [ "$status" -ne 1 ] || ! grep -qxF "$expected" out; then
    echo "caldrix $args: status $status, expected 1 and the line: $expected"
    tail -n 5 out
    fail=1
  fi
  if grep -qE "^(Epoch|Games read|Self-play:|Tuning)" out; then
    echo "caldrix $args: the tool started before refusing"
    fail=1
  fi
done <<EOF_CASES
Cannot write $nodir/x.nnue: No such file or directory. Nothing run.|net train missing.bin $nodir/x.nnue
Cannot write $nodir/x.bin: No such file or directory. Nothing run.|net relabel games.pgn $nodir/x.bin
Cannot write $nodir/x.bin: No such file or directory. Nothing run.|net convert selfplay-sample.txt $nodir/x.bin
Cannot write $nodir/x.bin: No such file or directory. Nothing run.|net merge $nodir/x.bin games.pgn
games.pgn: not a training file! Nothing written.|net merge x.bin games.pgn
missing.bin: cannot be read! Nothing written.|net merge x.bin missing.bin
Cannot write $nodir/x.txt: No such file or directory. Nothing run.|selfplay=$nodir/x.txt
Cannot write $nodir/x.per: No such file or directory. Nothing run.|tune=games.pgn tuneout=$nodir/x.per
Cannot write .: a directory. Nothing run.|tune=games.pgn tuneout=.
Not a position: the board has the character 'g'|net eval caldrix.nnue garbage
Not a position: each side needs exactly one king|net eval caldrix.nnue 8/8/8/8/8/8/8/8_w_-_-
EOF_CASES
exit $fail
