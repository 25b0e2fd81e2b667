#!/usr/bin/env bash
# The match harness: its statistics against figures worked by hand, then a
# real two-game self-play match of two personalities (one opening, both
# colours) through XBoard that must end normally and close with the score
# line.
#
# usage: match.sh CALDRIX   (the release binary)
set -uo pipefail

engine=$(readlink -f "${1:?usage: match.sh CALDRIX}")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)

python3 - "$top/scripts/match" <<'PY' || exit 1
import importlib.machinery, importlib.util, math, sys
loader = importlib.machinery.SourceFileLoader("match", sys.argv[1])
spec = importlib.util.spec_from_loader("match", loader)
m = importlib.util.module_from_spec(spec)
loader.exec_module(m)
faults = []
def near(name, got, want, tol):
    if not abs(got - want) <= tol:
        faults.append(f"{name}: {got} instead of {want}")
# 60 wins, 40 losses: score 0.6, 400 log10(1.5) = 70.4 Elo; the standard
# error of the score is sqrt(0.24 / 100) = 0.049, so the 95% interval is
# 0.504 to 0.696, 2.8 to 143.9 Elo, a margin of 70.6; LOS = (1 + erf(20 / sqrt(200))) / 2.
s, e, margin, los = m.stats(60, 40, 0)
near("score", s, 0.6, 1e-9)
near("elo", e, 70.44, 0.01)
near("margin", margin, 70.57, 0.02)
near("los", los, 0.97725, 1e-4)
# Draws count half and shrink the error; a mirror result is symmetric.
s, e, margin, los = m.stats(30, 20, 50)
near("score with draws", s, 0.55, 1e-9)
near("los with draws", los, 0.5 * (1 + math.erf(10 / math.sqrt(100))), 1e-9)
s2, e2, margin2, los2 = m.stats(20, 30, 50)
near("mirror elo", e2, -e, 1e-9)
near("mirror los", los2, 1 - los, 1e-9)
# Every game lost or won: infinite Elo, no margin to give.
s, e, margin, los = m.stats(10, 0, 0)
if not (e == math.inf and margin == math.inf and los > 0.99):
    faults.append(f"a clean sweep gives {e}, {margin}, {los}")
# The SPRT leans the right way and crosses its bound on a clear result.
if not m.sprt_llr(60, 40, 0, 0, 20) > 0 > m.sprt_llr(40, 60, 0, 0, 20):
    faults.append("SPRT leans the wrong way")
if not m.sprt_llr(150, 50, 0, 0, 20) > math.log(19):
    faults.append("SPRT does not accept a clear win")
# Openings: full FENs from EPD lines, counters added; junk lines skipped.
import tempfile, os
with tempfile.NamedTemporaryFile("w", suffix=".epd", delete=False) as f:
    f.write('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 ce 20; id "1";\n'
            "junk\n\n8/8/8/8/8/8/8/K1k5 w - - 3 40\n")
got = m.read_openings(f.name)
os.unlink(f.name)
want = ["rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "8/8/8/8/8/8/8/K1k5 w - - 3 40"]
if got != want:
    faults.append(f"openings read as {got}")
if len(m.read_openings(os.path.join(os.path.dirname(sys.argv[1]), "..", "data", "openings.epd"))) < 100:
    faults.append("the shipped openings file holds fewer than 100 positions")
for fault in faults:
    print("FAULT:", fault)
sys.exit(1 if faults else 0)
PY
echo "statistics ok"

# The usage text holds a percent sign, which argparse would read as a format.
help=$("$top/scripts/match" --help 2>&1) && [[ "$help" == *"likelihood of superiority"* ]] \
    || { echo "FAULT: scripts/match --help fails:"; echo "$help" | tail -n 3; exit 1; }

# Two personalities of Caldrix, each in its own directory: the shipped one
# and one that switches the clock plan off.
work=$(mktemp -d "${TMPDIR:-/tmp}/caldrix-match-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
shipped=$(awk 'toupper($1) == "PERSON" && NF == 2 { print $2 }' "$top/run/Caldrix.cfg")
shipped=${shipped:-default.per}
sed 's/^1 person.use_clock_plan$/0 person.use_clock_plan/' "$top/run/$shipped" > "$work/other.per"
# The weights file it names goes along, as it would beside any personality.
weights=$(awk '$2 == "person.weights" && NF == 2 { print $1 }' "$work/other.per")
[ -z "$weights" ] || cp "$top/run/$weights" "$work/"
out=$(timeout 300 "$top/scripts/match" -n 2 --tc 0:05 --inc 0.1 --concurrency 1 \
        --caldrix "$engine" --logs "$work/logs" caldrix "caldrix:$work/other.per" 2>&1)
status=$?
echo "$out"
last=$(printf '%s\n' "$out" | tail -n 1)
[ "$status" -eq 0 ] || { echo "FAULT: the match exited with $status"; exit 1; }
name="Caldrix-${shipped%.per}"
if ! [[ "$last" =~ ^Score\ of\ $name\ vs\ Caldrix-other:\ [0-9]+\ -\ [0-9]+\ -\ [0-9]+\ +\[[01]\.[0-9]{3}\]\ 2\ games,\ Elo\ .*LOS\ [0-9.]+%$ ]]; then
  echo "FAULT: unexpected last line: $last"
  exit 1
fi
printf '%s\n' "$out" | grep -q '^abnormal endings: 0 of 2 games$' || { echo "FAULT: abnormal endings"; exit 1; }
echo "match ok"
