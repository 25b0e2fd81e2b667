#!/usr/bin/env bash
# Analysis that outlives its GUI: real XBoard (under Xvfb) runs Caldrix under
# protocol 2, the user switches to Analysis Mode (XBoard's key Ctrl-A), and
# once the engine sends thinking lines XBoard is killed. The engine's input
# has closed: it must be gone within a few seconds, not searching on with no
# one left to stop it.
#
# usage: xboard_analysis_kill.sh CALDRIX   (the release binary)
set -uo pipefail

engine=$(readlink -f "${1:?usage: xboard_analysis_kill.sh CALDRIX}")
XBOARD=${XBOARD:-/usr/games/xboard}
GONE_WITHIN=${GONE_WITHIN:-5}   # seconds from XBoard's death to the engine's

for tool in "$XBOARD" Xvfb xdotool setsid; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool: run scripts/deps"
    exit 1
  fi
done
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/caldrix-analysis-kill.XXXXXX")
xvfb_pid=""
xboard_pid=""
status=1
# The engine's process id, written by the wrapper XBoard starts.
engine_pid() { cat "$work/engine.pid" 2>/dev/null; }
# Whether the process runs (a zombie, which no one may be left to reap, has
# ended).
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}
cleanup() {
  [ -n "$xboard_pid" ] && kill -KILL "$xboard_pid" 2>/dev/null
  local pid
  pid=$(engine_pid)
  [ -n "$pid" ] && running "$pid" && kill -KILL "$pid" 2>/dev/null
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

mkdir -p "$work/engine" "$work/home"
cat > "$work/engine.sh" <<WRAP
#!/usr/bin/env bash
echo \$\$ > "$work/engine.pid"
exec "$engine"
WRAP
chmod +x "$work/engine.sh"

# A virtual display on the first free number.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
display=$(tr -dc '0-9' < "$work/display")
[ -n "$display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$display"

log="$work/xboard.debug"
env -u EGTBPATH -u BOOKFILE -u PERSONALITYFILE HOME="$work/home" \
  "$XBOARD" -fcp "$work/engine.sh" -fd "$work/engine" -fn Caldrix \
    -firstProtocolVersion 2 -saveSettingsOnExit false \
    -debug -nameOfDebugFile "$log" >"$work/xboard.out" 2>&1 &
xboard_pid=$!

wait_log() {
  local pattern=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    grep -qE "$pattern" "$log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^xboard: ' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no XBoard window"
wait_log '<first : pong' 20 || fail "the engine did not answer XBoard's ping"
pid=$(engine_pid)
[ -n "$pid" ] && running "$pid" || fail "no engine process"

xdotool windowfocus --sync "$window"
xdotool key ctrl+a
wait_log '>first : analyze' 10 || fail "XBoard sent no analyze for Analysis Mode"
# Thinking lines: the engine is deep in its analysis.
wait_log '<first : +[0-9]+ +-?[0-9]+' 10 || fail "no thinking lines from the analysis"
sleep 1
running "$pid" || fail "the engine ended before XBoard did"

kill -KILL "$xboard_pid"
wait "$xboard_pid" 2>/dev/null
xboard_pid=""
killed=$(date +%s.%N)
for _ in $(seq $((GONE_WITHIN * 10))); do
  running "$pid" || break
  sleep 0.1
done
running "$pid" && fail "the engine still analyses ${GONE_WITHIN} s after XBoard was killed"
echo "engine gone $(awk -v a="$killed" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s after XBoard was killed"
status=0
exit 0
