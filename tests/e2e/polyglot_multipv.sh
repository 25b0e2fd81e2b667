#!/usr/bin/env bash
# Analysis with several lines as an XBoard front end sees it: Polyglot runs
# Caldrix as a UCI engine with MultiPV 3 and speaks the XBoard protocol to
# this script, which analyses the initial position for a few seconds. Each
# finished iteration must arrive as three thinking lines of one depth with
# three different first moves, best score first.
#
# usage: polyglot_multipv.sh CALDRIX   (the release binary)
set -uo pipefail

engine=$(readlink -f "${1:?usage: polyglot_multipv.sh CALDRIX}")
POLYGLOT=${POLYGLOT:-/usr/games/polyglot}
ANALYSIS_SECONDS=${ANALYSIS_SECONDS:-3}
command -v "$POLYGLOT" >/dev/null || { echo "missing $POLYGLOT: run scripts/deps"; exit 1; }
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/caldrix.ini" <<INI
[PolyGlot]
EngineCommand = $engine
EngineDir = $work
Book = false
[Engine]
MultiPV = 3
OwnBook = false
INI

( printf 'xboard\nprotover 2\n'; sleep 1; printf 'new\npost\nanalyze\n'; sleep "$ANALYSIS_SECONDS"
  printf 'exit\n'; sleep 0.5; printf 'quit\n' ) |
  timeout 30 "$POLYGLOT" "$work/caldrix.ini" > "$work/out.txt" 2>&1

python3 - "$work/out.txt" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="latin-1").read().splitlines()
# "depth score time nodes pv...", as Polyglot passes thinking lines on.
think = []
for line in lines:
    m = re.match(r"^\s*(\d+)\s+([+-]?\d+)\s+(\d+)\s+(\d+)\s+(\S+)", line)
    if m:
        think.append((int(m.group(1)), int(m.group(2)), int(m.group(4)), m.group(5)))
faults, groups = [], 0
i = 0
while i + 2 < len(think):
    block = think[i:i + 3]
    if len({(d, n) for d, _, n, _ in block}) == 1:  # one iteration: same depth, same nodes
        groups += 1
        moves = [b[3] for b in block]
        scores = [b[1] for b in block]
        if len(set(moves)) != 3:
            faults.append(f"depth {block[0][0]}: first moves {moves} repeat")
        if scores != sorted(scores, reverse=True):
            faults.append(f"depth {block[0][0]}: scores {scores} out of order")
        i += 3
    else:
        i += 1
if groups < 4:
    faults.append(f"only {groups} iterations of three lines in {len(think)} thinking lines")
for f in faults:
    print("FAULT", f)
if faults:
    print("\n".join(lines[-40:]))
    sys.exit(1)
print(f"{groups} iterations of three distinct lines, best first")
PY
