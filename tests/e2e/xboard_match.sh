#!/usr/bin/env bash
# Caldrix plays Fairy-Max through the real XBoard on a virtual X display:
# two games from the initial position under protocol 2, then a set-up
# position continued with both sides castling, once under protocol 1, where
# XBoard sends it through the old edit commands (the castling rights must
# survive the edit), and once under protocol 2, where it uses setboard.
# Then two games in UCI mode: XBoard drives Polyglot, which drives Caldrix
# through UCI (go wtime btime winc binc) at a tenth of a second increment,
# and two games under a depth limit.
# Last, one Chess960 game through XBoard and one through Polyglot.
# Every game must end normally (xboard_check.py says what that is). The
# whole run is bounded in time and kills whatever it started.
#
# usage: xboard_match.sh CALDRIX   (the release binary)
set -uo pipefail

engine=$(readlink -f "${1:?usage: xboard_match.sh CALDRIX}")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
XBOARD=${XBOARD:-/usr/games/xboard}
FAIRYMAX=${FAIRYMAX:-/usr/games/fairymax}
export FAIRYMAX   # read by fairymax-filtered, which XBoard starts
POLYGLOT=${POLYGLOT:-/usr/games/polyglot}
STOCKFISH=${STOCKFISH:-/usr/games/stockfish}
MATCH_LIMIT=${MATCH_LIMIT:-150}   # seconds for one XBoard run (one match)
HANDSHAKE_MS=${HANDSHAKE_MS:-1000}  # from "xboard" to the engine's "feature ... done=1"

for tool in "$XBOARD" "$FAIRYMAX" "$POLYGLOT" "$STOCKFISH" Xvfb python3 xz setsid timeout; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool: run scripts/deps"
    exit 1
  fi
done
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/caldrix-xboard.XXXXXX")
groups=()
xvfb_pid=""
status=1

# Every XBoard runs in a process group of its own with its engines, so one
# signal to the group reaches all of them.
cleanup() {
  local g
  for g in "${groups[@]}"; do kill -TERM -- "-$g" 2>/dev/null; done
  for g in "${groups[@]}"; do
    for _ in 1 2 3 4 5 6 7 8 9 10; do pgrep -g "$g" >/dev/null || break; sleep 0.2; done
    kill -KILL -- "-$g" 2>/dev/null
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  if [ "$status" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "logs kept in $work"
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The engine's files, as `make run` would give them, in a scratch directory.
mkdir -p "$work/caldrix" "$work/fairymax" "$work/home"
cp "$top/run/Caldrix.cfg" "$top"/run/*.per "$top"/run/*.wts "$work/caldrix/"
if [ -f "$top/run/Caldrix.dat.xz" ]; then
  xz -dc "$top/run/Caldrix.dat.xz" > "$work/caldrix/Caldrix.dat" || exit 1
elif [ -f "$top/run/Caldrix.dat" ]; then
  cp "$top/run/Caldrix.dat" "$work/caldrix/"
fi

# A virtual display on the first free number.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
display=$(tr -dc '0-9' < "$work/display")
if [ -z "$display" ]; then
  echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi

# One match: NAME PROTOCOL GAMES CHECK-OPTIONS -- XBOARD-OPTIONS. PROTOCOL
# is 1 or 2 (XBoard), or uci (through Polyglot, which logs to NAME.polyglot).
failed=0
run_match() {
  local name=$1 protocol=$2 games=$3
  shift 3
  local check=()
  while [ "$1" != "--" ]; do check+=("$1"); shift; done
  shift
  local pgn="$work/$name.pgn" log="$work/$name.debug" t0=$SECONDS
  local first=(-firstProtocolVersion "$protocol")
  if [ "$protocol" = uci ]; then
    first=(-firstProtocolVersion 2 -fUCI -adapterCommand
           "$POLYGLOT -noini -log true -lf \"$work/$name.polyglot\" -ec \"%fcp\" -ed \"%fd\"")
  fi

  echo "$name: $games game(s), protocol $protocol"
  env -u EGTBPATH -u BOOKFILE -u PERSONALITYFILE DISPLAY=":$display" HOME="$work/home" \
    setsid timeout -k 5 "$MATCH_LIMIT" "$XBOARD" -noGUI -mg "$games" \
      -fcp "$engine" -fd "$work/caldrix" -fn Caldrix "${first[@]}" \
      -scp "$here/fairymax-filtered" -sd "$work/fairymax" \
      -xponder -autoCallFlag true -testClaims true -adjudicateDrawMoves 60 \
      -matchPause 100 -xexit -saveSettingsOnExit false \
      -sgf "$pgn" -debug -nameOfDebugFile "$log" "$@" >"$work/$name.out" 2>&1 &
  local group=$!
  groups+=("$group")
  wait "$group"
  local rc=$?
  echo "  XBoard ran $((SECONDS - t0)) s, exit status $rc"
  if [ "$rc" -ne 0 ]; then
    [ "$rc" -eq 124 ] && echo "  FAULT: the match took more than $MATCH_LIMIT s"
    failed=1
  fi

  # XBoard sends "quit" to its engines as it ends: nothing may stay behind.
  for _ in 1 2 3 4 5 6 7 8 9 10; do pgrep -g "$group" >/dev/null || break; sleep 0.2; done
  if pgrep -g "$group" >/dev/null; then
    echo "  FAULT: still running after XBoard ended:"
    pgrep -a -g "$group" | sed 's/^/    /'
    kill -KILL -- "-$group" 2>/dev/null
    failed=1
  fi

  python3 "$here/xboard_check.py" "$pgn" "$log" "$games" Caldrix "${check[@]}" || failed=1
  [ "$protocol" = uci ] && { uci_check "$work/$name.polyglot" || failed=1; }
}

# Polyglot's log of a UCI match: Caldrix must have spoken UCI (uciok, and a
# best move for every search); no move may be illegal and no position line
# refused.
uci_check() {
  local log=$1
  local gos bests
  gos=$(grep -c 'Adapter->Engine: go ' "$log" 2>/dev/null)
  bests=$(grep -c 'Engine->Adapter: bestmove ' "$log" 2>/dev/null)
  echo "  Polyglot: ${gos:-0} searches, ${bests:-0} best moves"
  if ! grep -q 'Engine->Adapter: uciok' "$log" 2>/dev/null; then
    echo "  FAULT: no uciok from Caldrix in the Polyglot log"; return 1
  fi
  if [ "${gos:-0}" -eq 0 ] || [ "${bests:-0}" -lt "${gos:-0}" ]; then
    echo "  FAULT: a search without a best move"; return 1
  fi
  if grep -qiE 'illegal|not legal|refused' "$log"; then
    echo "  FAULT: an illegal move or a refused position:"
    grep -iE 'illegal|not legal|refused' "$log" | head -3
    return 1
  fi
  return 0
}

# Black to move with every castling right, then both sides castle. Under
# protocol 1 XBoard sends the position as "new", "force", a white move,
# "edit", "#", the men and "."; under protocol 2 with "setboard".
cat > "$work/position.pgn" <<'EOF'
[Event "Set-up position"]
[SetUp "1"]
[FEN "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R b KQkq - 0 8"]

8... O-O-O 9. O-O *
EOF

# Protocol 2: the engine must answer "protover 2" with its features at
# once, where XBoard would otherwise wait for them for seconds.
run_match start 2 2 --handshake "$HANDSHAKE_MS" -- -mps 40 -tc 0:12
run_match edit 1 1 --fen --sent edit --sent "#" --sent e8c8 --sent e1g1 \
  -- -tc 0:08 -inc 0.3 -lgf "$work/position.pgn"
run_match setboard 2 1 --handshake "$HANDSHAKE_MS" --fen \
  --sent setboard --sent e8c8 --sent e1g1 \
  -- -tc 0:08 -inc 0.3 -lgf "$work/position.pgn"
run_match uci uci 2 -- -tc 0:10 -inc 0.1
# XBoard's depth limit ("sd") under protocol 2 is a maximum and the clock
# still rules: a depth the clock could never pay for loses no game on time,
# and no thinking line goes deeper than a small limit.
run_match depth16 2 1 --sent sd -- -tc 0:30 -depth 16
run_match depth4 2 1 --sent sd --sent post --most-depth 4 -- -tc 0:20 -depth 4 -showThinking true
# Chess960 from start position 226 (king on e, rooks on c and h, so the
# castling squares differ from standard chess): through XBoard, which sends
# "variant fischerandom", the position with setboard and castling as O-O, and
# through Polyglot, which turns UCI_Chess960 on and sends castling as the
# king taking its rook. Fairy-Max as packaged plays no fischerandom: the
# opponent is Stockfish at its lowest skill behind Polyglot.
mkdir -p "$work/stockfish"
cat > "$work/stockfish/stockfish.ini" <<EOF
[PolyGlot]
EngineDir = $work/stockfish
EngineCommand = $STOCKFISH
Log = false
[Engine]
Threads = 1
Hash = 16
Skill Level = 0
EOF
stockfish=(-scp "$POLYGLOT $work/stockfish/stockfish.ini" -sd "$work/stockfish")
run_match frc 2 1 --handshake "$HANDSHAKE_MS" --sent variant --sent setboard \
  -- -variant fischerandom -defaultFrcPosition 226 -tc 0:10 -inc 0.2 "${stockfish[@]}"
run_match frc-uci uci 1 \
  -- -variant fischerandom -defaultFrcPosition 226 -tc 0:10 -inc 0.1 "${stockfish[@]}"

[ "$failed" -eq 0 ] && status=0
exit "$status"
