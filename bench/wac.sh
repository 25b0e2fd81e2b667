#!/usr/bin/env bash
# Strength figure: the WAC suite (300 positions) at a fixed time per
# position, through the program's own TEST command. Prints the solved count
# and the average time to solution.
#   bench/wac.sh [PROGRAM]     (default: build/release/caldrix)
#   WAC_FILE=...  WAC_SECONDS=n  override the suite and the time per position.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-$top/build/release/caldrix}
suite=${WAC_FILE:-$top/tests/data/wac.epd}
secs=${WAC_SECONDS:-1}
[ -x "$prog" ] || { echo "wac: no program at $prog" >&2; exit 1; }
[ -r "$suite" ] || { echo "wac: cannot read $suite" >&2; exit 1; }
suite=$(cd "$(dirname "$suite")" && pwd)/$(basename "$suite")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Answers: the suite, no log, no missed-positions file, the time; then quit.
printf 'test\n%s\n.\n.\n%s\nquit\n' "$suite" "$secs" > "$work/answers"
start=$(date +%s)
(cd "$work" && "$prog" < answers > output 2>/dev/null)
end=$(date +%s)

correct=$(grep -a '^Correct : ' "$work/output" | tail -1 | sed 's/^Correct : //')
average=$(grep -a '^Average Time To Solution = ' "$work/output" | tail -1 | sed 's/^Average Time To Solution = //')
[ -n "$correct" ] || { echo "wac: the run did not finish" >&2; tail -20 "$work/output" >&2; exit 1; }
echo "WAC at ${secs}s per position: solved $correct, average time to solution $average (wall $((end - start))s)"
