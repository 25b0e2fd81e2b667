#!/usr/bin/env python3
"""Thinking on the opponent's time in an XBoard game, tried on the real
program: a hit, a miss, every command a front end may send while the engine
ponders, and the places where it must not ponder.

usage: ponder_test.py CALDRIX

Stockfish (Debian's package) is the independent judge of legal moves and
positions. The engine's own first move is made deterministic by a clock of 4
seconds in sudden death: below 5 seconds it searches a fixed 2 plies. A
command that leaves no new search behind is also sent to a session under
EASY, and the two sessions must print the same lines (thinking lines aside).
"""
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
THINKING = re.compile(r"^\s*\d+\s+-?\d+[?!]?\s+\d+\s+\d+\s")
FAILURES = []


class Pipe:
    """A program on pipes, read a line at a time with timeouts."""

    def __init__(self, argv, cwd=None):
        self.p = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT)
        self.buf = b""
        self.eof = False

    def send(self, line):
        self.p.stdin.write((line + "\n").encode())
        self.p.stdin.flush()

    def line(self, timeout):
        """The next line, or None after `timeout` seconds or at the end."""
        end = time.monotonic() + timeout
        while b"\n" not in self.buf:
            left = end - time.monotonic()
            if self.eof or left <= 0:
                return None
            ready, _, _ = select.select([self.p.stdout], [], [], left)
            if ready:
                chunk = os.read(self.p.stdout.fileno(), 65536)
                if not chunk:
                    self.eof = True
                self.buf += chunk
        text, self.buf = self.buf.split(b"\n", 1)
        return text.decode("latin-1")

    def until(self, pattern, timeout):
        """Lines up to and with the first that matches; (lines, match or None)."""
        seen = []
        end = time.monotonic() + timeout
        while True:
            text = self.line(max(0.0, end - time.monotonic()))
            if text is None:
                return seen, None
            seen.append(text)
            m = re.search(pattern, text)
            if m:
                return seen, m

    def lines_for(self, seconds):
        seen = []
        end = time.monotonic() + seconds
        while True:
            text = self.line(max(0.0, end - time.monotonic()))
            if text is None:
                return seen
            seen.append(text)


class Oracle:
    """Stockfish: FENs and legal moves."""

    def __init__(self):
        path = shutil.which("stockfish") or shutil.which("stockfish", path="/usr/games")
        if not path:
            sys.exit("ponder_test: stockfish not found (scripts/deps installs it)")
        self.sf = Pipe([path])
        self.sf.send("uci")
        self.sf.until(r"^uciok", 10)

    def look(self, moves, fen=None):
        """(placement and side after the moves from the start or `fen`, legal moves)."""
        self.sf.send(("position fen " + fen if fen else "position startpos") + " moves " +
                     " ".join(moves))
        self.sf.send("d")
        seen, _ = self.sf.until(r"^Checkers:", 10)
        fen = next(line[5:] for line in seen if line.startswith("Fen: "))
        self.sf.send("go perft 1")
        seen, _ = self.sf.until(r"^Nodes searched", 10)
        legal = [m.group(1) for m in (re.match(r"^([a-h][1-8][a-h][1-8][qrbn]?): 1$", x)
                                      for x in seen) if m]
        return " ".join(fen.split()[:2]), legal


def check(ok, what, detail=""):
    if not ok:
        FAILURES.append(what + (": " + detail if detail else ""))
        print("FAIL " + what + (": " + detail if detail else ""))


class Game:
    """An XBoard session: 1.e4 (or the position `fen`), the engine answers,
    then ponders."""

    def __init__(self, exe, mode="hard", clock=400, fen=None):
        self.dir = tempfile.mkdtemp(prefix="caldrix-ponder.")
        self.e = Pipe([exe], cwd=self.dir)
        start = "setboard " + fen if fen else "e2e4"
        for line in ["xboard", "protover 2", "new", mode, "post", "level 0 5 0",
                     "time %d" % clock, "otim %d" % clock, "force", start, "go"]:
            self.e.send(line)
        t0 = time.monotonic()
        seen, m = self.e.until(r"^move (\S+)", 60)
        self.first_move_seconds = time.monotonic() - t0
        if not m:
            raise RuntimeError("no first move: " + " | ".join(seen[-5:]))
        self.m1 = m.group(1)
        pvs = [line.split()[4:] for line in seen if THINKING.match(line)]
        self.predicted = next((pv[1] for pv in reversed(pvs) if len(pv) > 1 and pv[0] == self.m1),
                              None)
        self.moves = None if fen else ["e2e4", self.m1]

    def fen(self):
        self.e.send("fen")
        _, m = self.e.until(r"^FEN is : (\S+ [wb])", 10)
        return m.group(1) if m else None

    def pondering(self):
        """Waits for a thinking line after the move: the ponder search runs."""
        _, m = self.e.until(THINKING.pattern, 10)
        return m is not None

    def close(self):
        try:
            self.e.send("quit")
        except OSError:
            pass
        try:
            self.e.p.wait(10)
        except subprocess.TimeoutExpired:
            self.e.p.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def game_output(lines):
    """What a session printed, without thinking lines and search starts."""
    return [x for x in lines if not THINKING.match(x) and not x.startswith("Current Position")]


def test_hit(exe, oracle):
    g = Game(exe, clock=6000)
    try:
        check(g.predicted is not None, "hit: the engine names no expected reply")
        check(g.pondering(), "hit: no thinking line while pondering")
        budget = g.first_move_seconds
        time.sleep(max(1.0, 2 * budget))
        for line in ["time 5800", "otim 5000"]:
            g.e.send(line)
        t0 = time.monotonic()
        g.e.send(g.predicted)
        _, m = g.e.until(r"^move (\S+)", 30)
        took = time.monotonic() - t0
        check(m is not None, "hit: no move after the expected reply")
        if m:
            _, legal = oracle.look(g.moves + [g.predicted])
            check(m.group(1) in legal, "hit: illegal move", m.group(1))
            check(took < budget / 2, "hit: the move took %.2f s, a normal search %.2f s" %
                  (took, budget))
            want, _ = oracle.look(g.moves + [g.predicted, m.group(1)])
            g.e.send("force")
            check(g.fen() == want, "hit: position after the moves")
    finally:
        g.close()


def test_miss(exe, oracle):
    g = Game(exe)
    try:
        check(g.pondering(), "miss: no thinking line while pondering")
        _, legal = oracle.look(g.moves)
        other = next(x for x in legal if x != g.predicted)
        g.e.send(other)
        _, m = g.e.until(r"^move (\S+)", 30)
        check(m is not None, "miss: no move after the real reply")
        if m:
            _, legal = oracle.look(g.moves + [other])
            check(m.group(1) in legal, "miss: illegal move", m.group(1))
            want, _ = oracle.look(g.moves + [other, m.group(1)])
            g.e.send("force")
            check(g.fen() == want, "miss: position after the moves")
            # Two moves back is the position before the miss: the expected
            # reply left nothing in the game record.
            g.e.send("undo")
            g.e.send("undo")
            want, _ = oracle.look(g.moves)
            check(g.fen() == want, "miss: the record after two undos")
            g.e.send("redo")
            want, _ = oracle.look(g.moves + [other])
            check(g.fen() == want, "miss: redo replays the real reply")
    finally:
        g.close()


# Commands after which no search runs: a session under HARD must print what
# one under EASY prints. Each line list is sent once the engine ponders; then
# "ping 77", "fen", "ping 78".
SAME_AS_EASY = {
    "ping": ["ping 5"],
    "force": ["force"],
    "new": ["new"],
    "remove": ["remove"],
    "result": ["result 1-0 {White wins}", "d2d4"],
    "setboard": ["setboard 8/8/8/4k3/8/8/4K3/7R w - - 0 1"],
    "edit": ["edit", "#", "Ke1", "Qd1", "c", "ke8", ".", "ping 6"],
    "time and otim": ["time 390", "otim 390"],
    "move now": ["?"],
    "draw offer": ["draw"],
    "unknown": ["frobnicate 3"],
}


def test_same_as_easy(exe):
    for name, lines in SAME_AS_EASY.items():
        out = {}
        for mode in ("hard", "easy"):
            g = Game(exe, mode)
            try:
                if mode == "hard":
                    check(g.pondering(), name + ": no thinking line while pondering")
                for line in lines + ["ping 77", "fen", "ping 78"]:
                    g.e.send(line)
                seen, m = g.e.until(r"^pong 78", 20)
                check(m is not None, name + " (" + mode + "): no pong")
                # Nothing may follow: a move would be one out of turn.
                seen += g.e.lines_for(0.5)
                out[mode] = game_output(seen)
            finally:
                g.close()
        check(out["hard"] == out["easy"], name + ": differs from a session without pondering",
              "%r != %r" % (out["hard"], out["easy"]))


def test_ping_answered_at_once(exe):
    g = Game(exe, clock=6000)
    try:
        check(g.pondering(), "ping: no thinking line while pondering")
        g.e.send("ping 9")
        _, m = g.e.until(r"^pong 9", 1.0)
        check(m is not None, "ping: not answered within a second while pondering")
        # The ponder search went on: the expected reply is still a hit.
        g.e.send(g.predicted)
        _, m = g.e.until(r"^move (\S+)", 30)
        check(m is not None, "ping: no move after the expected reply")
    finally:
        g.close()


def test_searching_commands(exe, oracle):
    # UNDO takes the engine's move back; the engine, on move again, plays anew.
    g = Game(exe)
    try:
        check(g.pondering(), "undo: no thinking line while pondering")
        g.e.send("undo")
        _, m = g.e.until(r"^move (\S+)", 30)
        check(m is not None, "undo: no new move")
        if m:
            _, legal = oracle.look(["e2e4"])
            check(m.group(1) in legal, "undo: illegal move", m.group(1))
            want, _ = oracle.look(["e2e4", m.group(1)])
            g.e.send("force")
            check(g.fen() == want, "undo: position")
    finally:
        g.close()

    # EASY ends pondering: the reply is searched normally, and no thinking
    # lines follow the engine's next move.
    g = Game(exe)
    try:
        check(g.pondering(), "easy: no thinking line while pondering")
        g.e.send("easy")
        _, legal = oracle.look(g.moves)
        g.e.send(legal[0])
        _, m = g.e.until(r"^move (\S+)", 30)
        check(m is not None, "easy: no move")
        after = g.e.lines_for(0.7)
        check(not any(THINKING.match(x) for x in after), "easy: thinking after the move",
              repr(after))
    finally:
        g.close()

    # QUIT and the end of input end the program at once.
    for name in ("quit", "end of input"):
        g = Game(exe)
        try:
            check(g.pondering(), name + ": no thinking line while pondering")
            if name == "quit":
                g.e.send("quit")
            else:
                g.e.p.stdin.close()
            try:
                rc = g.e.p.wait(5)
                check(rc == 0, name + ": exit status %d" % rc)
            except subprocess.TimeoutExpired:
                check(False, name + ": the program still runs")
        finally:
            if g.e.p.poll() is None:
                g.e.p.kill()
            shutil.rmtree(g.dir, ignore_errors=True)


def test_no_ponder(exe, oracle):
    """No ponder search after a move that ends the game, nor when the
    expected reply would end it: nothing starts after the move, and the
    game stays at the engine's move."""
    cases = {
        "the engine mates": "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
        "the expected reply mates": "1r6/8/8/8/8/8/P4k2/7K w - - 0 1",
    }
    for name, fen in cases.items():
        g = Game(exe, fen=fen)
        try:
            after = g.e.lines_for(1.0)
            started = [x for x in after if THINKING.match(x) or x.startswith("Current Position")
                       or x.startswith("You are in")]
            check(not started, name + ": pondered", repr(after))
            want, _ = oracle.look([g.m1], fen)
            g.e.send("force")
            check(g.fen() == want, name + ": position after the engine's move")
        finally:
            g.close()


def test_search_ended_by_itself(exe):
    """A ponder search that found the mate stops by itself and keeps its
    move for the hit: pings are still answered, and the hit plays at once."""
    g = Game(exe, clock=6000, fen="k7/8/2K5/8/8/8/8/1R6 w - - 0 1")
    try:
        check(g.predicted is not None, "ended by itself: no expected reply")
        g.e.lines_for(1.0)
        g.e.send("ping 3")
        _, m = g.e.until(r"^pong 3", 1.0)
        check(m is not None, "ended by itself: ping not answered")
        g.e.send("time 5000")
        g.e.send("otim 5000")
        t0 = time.monotonic()
        g.e.send(g.predicted or "a8a7")
        _, m = g.e.until(r"^move (\S+)", 10)
        took = time.monotonic() - t0
        check(m is not None and took < 0.5, "ended by itself: the hit took %.2f s" % took)
        _, m = g.e.until(r"^1-0 \{White Mates\}", 5)
        check(m is not None, "ended by itself: the move is no mate")
    finally:
        g.close()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    exe = os.path.abspath(sys.argv[1])
    oracle = Oracle()
    test_hit(exe, oracle)
    test_miss(exe, oracle)
    test_ping_answered_at_once(exe)
    test_same_as_easy(exe)
    test_searching_commands(exe, oracle)
    test_no_ponder(exe, oracle)
    test_search_ended_by_itself(exe)
    oracle.sf.send("quit")
    if FAILURES:
        print("%d failure(s)" % len(FAILURES))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
