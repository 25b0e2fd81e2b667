#!/usr/bin/env bash
# The match harness and a pause of the machine: a short match against
# Fairy-Max is stopped whole (the harness with its watcher, Xvfb, every
# XBoard and engine) with SIGSTOP for a few seconds, as a paused machine
# stands still, and continued. The pairs being played then must be void,
# listed apart and played again, so that the match still scores all its
# games.
#
# usage: match_pause.sh CALDRIX   (the release binary)
set -uo pipefail

engine=$(readlink -f "${1:?usage: match_pause.sh CALDRIX}")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
PAUSE_SECONDS=4

shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
work=$(mktemp -d "$shm/caldrix-pause-test.XXXXXX")
match_pid=
cleanup() {
  [ -n "$match_pid" ] && kill -CONT $(tree "$match_pid") 2>/dev/null
  [ -n "$match_pid" ] && kill "$match_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A process and all its descendants, the process first.
tree() {
  local pid=$1 child
  echo "$pid"
  for child in $(pgrep -P "$pid"); do tree "$child"; done
}

"$top/scripts/match" -n 4 --tc 0:03 --inc 0.1 --concurrency 2 --no-book \
    --caldrix "$engine" --logs "$work/logs" caldrix "$here/fairymax-filtered" \
    > "$work/out" 2>&1 &
match_pid=$!

# Wait until both pairs are being played.
for _ in $(seq 100); do
  [ "$(tree "$match_pid" | xargs -r ps -o comm= -p | grep -c '^xboard$')" -ge 2 ] && break
  sleep 0.1
done
sleep 2
pids=$(tree "$match_pid")
kill -STOP $pids
sleep "$PAUSE_SECONDS"
kill -CONT $(echo "$pids" | tac)

if ! timeout 300 tail --pid="$match_pid" -f /dev/null; then
  echo "FAULT: the match did not end"
  cat "$work/out"
  exit 1
fi
wait "$match_pid"
status=$?
match_pid=
out=$(cat "$work/out")
echo "$out"

fault=0
grep -q '^pair [0-9]* (opening [0-9]*): VOID, machine paused [0-9.]* s during its games; played again$' \
    <<<"$out" || { echo "FAULT: no pair was made void"; fault=1; }
grep -q '^void (machine paused): [0-9]* games in [0-9]* pair(s), played again: ' <<<"$out" \
    || { echo "FAULT: the void games are not listed"; fault=1; }
grep -Eq '^Score of .* 4 games, Elo ' <<<"$out" \
    || { echo "FAULT: the match did not score all 4 games"; fault=1; }
# A voided pair is judged only when played again: one score line a pair.
judged=$(grep -Ec '^pair [0-9]+ \(opening [0-9]+\): [-+=*][wb] ' <<<"$out")
[ "$judged" -eq 2 ] || { echo "FAULT: $judged pairs judged instead of 2"; fault=1; }
echo "(match exit status $status)"
[ "$fault" -eq 0 ] && echo "pause ok"
exit "$fault"
