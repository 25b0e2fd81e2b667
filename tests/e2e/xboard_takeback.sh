#!/usr/bin/env bash
# A user's takeback in a real XBoard game: XBoard runs with its window on a
# virtual display, Caldrix plays Black under protocol 2, and the user's
# moves and XBoard's "Retract Move" (its key Ctrl-X) are typed into the
# window with xdotool, as a person would. XBoard sends "remove" for the
# retract. Then the user plays 2.Nf3 again, a move the engine can only take
# if it went back two plies with the GUI.
#
# The engine is asked for its position ("fen") through a second input that
# the test writes into while the engine waits for the user; its answer
# stands in XBoard's debug log. Its position must be the one in XBoard's
# window (XBoard's own game record, saved as PGN when it exits) after the
# retract and again at the end; no move may be refused by either side.
#
# usage: xboard_takeback.sh CALDRIX   (the release binary)
set -uo pipefail

engine=$(readlink -f "${1:?usage: xboard_takeback.sh CALDRIX}")
XBOARD=${XBOARD:-/usr/games/xboard}
LIMIT=${TAKEBACK_LIMIT:-120}   # seconds for the whole XBoard run

for tool in "$XBOARD" Xvfb xdotool setsid timeout; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool: run scripts/deps"
    exit 1
  fi
done
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/caldrix-takeback.XXXXXX")
xvfb_pid=""
group=""
status=1
cleanup() {
  if [ -n "$group" ]; then
    kill -TERM -- "-$group" 2>/dev/null
    for _ in 1 2 3 4 5 6 7 8 9 10; do pgrep -g "$group" >/dev/null || break; sleep 0.2; done
    kill -KILL -- "-$group" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  if [ "$status" -eq 0 ]; then rm -rf "$work"; else echo "logs kept in $work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "FAULT: $*"
  exit 1
}

# The engine XBoard starts: Caldrix reading XBoard's lines and, beside
# them, the lines the test writes into the control pipe. The forwarders
# end when XBoard closes the engine's input.
mkdir -p "$work/engine" "$work/home"
mkfifo "$work/control"
cat > "$work/engine.sh" <<EOF
#!/usr/bin/env bash
exec 3<>"$work/control"
{ cat <&3 & control=\$!; cat; kill \$control; } | "$engine"
EOF
chmod +x "$work/engine.sh"
exec 4<>"$work/control"

# A virtual display on the first free number.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
display=$(tr -dc '0-9' < "$work/display")
[ -n "$display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$display"

log="$work/xboard.debug"
# -xponder: the engine waits idle for the user, so that it answers "fen"
# at once. A minute a side leaves the typing plenty of time.
env -u EGTBPATH -u BOOKFILE -u PERSONALITYFILE HOME="$work/home" \
  setsid timeout -k 5 "$LIMIT" "$XBOARD" -fcp "$work/engine.sh" -fd "$work/engine" -fn Caldrix \
    -firstProtocolVersion 2 -xponder -tc 1:00 -inc 1 -saveSettingsOnExit false \
    -sgf "$work/game.pgn" -debug -nameOfDebugFile "$log" >"$work/xboard.out" 2>&1 &
group=$!

# Waits until the debug log holds at least COUNT lines matching PATTERN.
wait_log() {
  local pattern=$1 count=$2 seconds=$3 n
  for _ in $(seq $((seconds * 10))); do
    n=$(grep -cE "$pattern" "$log" 2>/dev/null)
    [ "${n:-0}" -ge "$count" ] && return 0
    sleep 0.1
  done
  return 1
}
engine_moves() { grep -cE '<first : move ' "$log" 2>/dev/null; }

# The board window, and the engine's features.
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^xboard: ' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no XBoard window"
wait_log '<first : pong' 1 20 || fail "the engine did not answer XBoard's ping"

# One user action on the board: a move typed in, or a key.
type_move() {
  xdotool windowfocus --sync "$window"
  xdotool mousemove --window "$window" 200 200
  xdotool type --delay 60 "$1"
  sleep 0.3
  xdotool key Return
}
press() {
  xdotool windowfocus --sync "$window"
  xdotool key "$1"
}
# The position the engine holds, asked through the control pipe.
engine_fen() {
  local before
  before=$(grep -c '<first : FEN is : ' "$log")
  echo fen >&4
  wait_log '<first : FEN is : ' $((before + 1)) 10 || fail "the engine did not give its position"
  grep '<first : FEN is : ' "$log" | tail -1 | sed 's/.*FEN is : //'
}

type_move e2e4
wait_log '<first : move ' 1 30 || fail "no engine reply to 1.e4"
type_move g1f3
wait_log '<first : move ' 2 30 || fail "no engine reply to 2.Nf3"
sleep 0.5
press ctrl+x
wait_log '>first : remove' 1 10 || fail "XBoard sent no remove for Retract Move"
after_retract=$(engine_fen)
type_move g1f3
wait_log '<first : move ' 3 30 || fail "no engine reply to 2.Nf3 after the retract"
sleep 0.5
final=$(engine_fen)
press ctrl+q
for _ in $(seq 100); do pgrep -g "$group" >/dev/null || break; sleep 0.1; done
pgrep -g "$group" >/dev/null && fail "XBoard or the engine still running after Exit"
[ -s "$work/game.pgn" ] || fail "XBoard saved no game"

if grep -qiE 'illegal|<first : Error' "$log"; then
  grep -iE 'illegal|<first : Error' "$log" | head -3
  fail "a move was refused"
fi

# XBoard's record: 1.e4 reply 2.Nf3 reply, the retracted pair gone. Its
# positions come from the moves replayed in a fresh engine at the console
# (its reader of standard notation, not the takeback, does the work).
moves=$(sed -n '/^1\./,$p' "$work/game.pgn" | sed -E 's/\{[^}]*\}//g; s/[0-9]+\.//g; s/\*//' | tr -s ' \n' ' ')
read -r -a san <<<"$moves"
[ "${#san[@]}" -eq 4 ] || fail "XBoard's game is not four plies: ${moves}"
[ "${san[2]}" = Nf3 ] || fail "XBoard's game has ${san[2]}, not Nf3, at move 2: ${moves}"
gui_fen() {
  local text
  text=$(cd "$work" && printf '%s\n' "$@" fen quit | env -i PATH="$PATH" HOME="$work/home" "$engine" 2>/dev/null)
  grep 'FEN is : ' <<<"$text" | tail -1 | sed 's/.*FEN is : //'
}
want_retract=$(gui_fen "${san[0]}" "${san[1]}")
want_final=$(gui_fen "${san[@]}")
echo "XBoard's game: ${moves}"
echo "after the retract: engine $after_retract, XBoard $want_retract"
echo "at the end:        engine $final, XBoard $want_final"
[ -n "$want_final" ] && [ "$after_retract" = "$want_retract" ] && [ "$final" = "$want_final" ] ||
  fail "the engine's position is not XBoard's"
status=0
exit 0
