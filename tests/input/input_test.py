#!/usr/bin/env python3
"""The engine's input on real pipes, as a front end that comes and goes
writes it: a search outlives no closed input, commands piped in at once are
all carried out in order, and a long perft answers while it counts.

usage: input_test.py CALDRIX

Each session runs in a scratch directory with a clean environment. The
bounds below are for a program that hangs, not for its speed: a search the
input no longer reaches would run for minutes or for ever.
"""
import os
import re
import select
import subprocess
import sys
import tempfile
import time

GONE_WITHIN = 10.0  # seconds from the end of the input to the end of the program
FAILURES = []


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAULT: " + what)


class Engine:
    """The program on pipes; its output is read as it comes."""

    def __init__(self, program, workdir):
        self.p = subprocess.Popen([program], cwd=workdir, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  env={"PATH": os.environ.get("PATH", ""), "HOME": workdir})
        self.out = b""

    def send(self, text):
        self.p.stdin.write(text.encode())
        self.p.stdin.flush()

    def read_for(self, seconds, until=None):
        """Output for `seconds` at most, or until the pattern shows."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if until and re.search(until, self.text(), re.M):
                return True
            ready, _, _ = select.select([self.p.stdout], [], [], 0.05)
            if ready:
                chunk = os.read(self.p.stdout.fileno(), 65536)
                if not chunk:
                    break
                self.out += chunk
        return bool(until and re.search(until, self.text(), re.M))

    def close_and_wait(self):
        """Closes the input; the seconds until the program ended, or None."""
        self.p.stdin.close()
        began = time.monotonic()
        while time.monotonic() - began < GONE_WITHIN:
            self.read_for(0.1)
            if self.p.poll() is not None:
                self.read_for(0.2)
                return time.monotonic() - began
        self.p.kill()
        self.p.wait()
        return None

    def text(self):
        return self.out.decode("latin-1")


def closed_input(program, workdir):
    """A search running when the input closes: the analyses end the
    program, the bounded searches first send their move."""
    uci = "uci\nposition startpos\n"
    cases = [
        ("XBoard analysis", "xboard\nprotover 2\nanalyze\n", None),
        ("console analysis", "analyze\n", None),
        ("XBoard game search", "xboard\nst 600\ngo\n", r"^move \S+"),
        ("UCI go infinite", uci + "go infinite\n", r"^bestmove \S+"),
        ("UCI go ponder", uci + "go ponder wtime 600000 btime 600000\n", r"^bestmove \S+"),
        ("UCI go depth 60", uci + "go depth 60\n", r"^bestmove \S+"),
        ("UCI go nodes", uci + "go nodes 2000000000\n", r"^bestmove \S+"),
    ]
    for name, lines, move in cases:
        e = Engine(program, workdir)
        e.send(lines)
        e.read_for(1.0)  # the search is under way
        check(e.p.poll() is None, name + ": ended before its input did")
        seconds = e.close_and_wait()
        check(seconds is not None, "%s: still running %.0f s after the input closed" % (name, GONE_WITHIN))
        if move:
            check(re.search(move, e.text(), re.M), name + ": no move sent at the end of input")
        if seconds is not None:
            print("%-20s ended %.2f s after the input closed" % (name, seconds))


def piped_at_once(program, workdir):
    """The commands of a script piped in at once are all carried out, in
    order: both searches run, and the quit after the second go ends it."""
    e = Engine(program, workdir)
    e.send("uci\nposition startpos\ngo depth 8\nposition startpos moves e2e4\ngo depth 8\nquit\n")
    seconds = e.close_and_wait()
    check(seconds is not None, "piped script: still running")
    out = e.text()
    best = re.findall(r"^bestmove (\S+)", out, re.M)
    check(len(best) == 2, "piped script: bestmoves %s, two expected" % best)
    first = out.split("bestmove", 1)[0]
    check(re.search(r"^info depth 8 ", first, re.M), "piped script: the first search stopped before depth 8")
    check(len(best) == 2 and best[1][1] in "78", "piped script: the second search is not Black's")


def endless_then_queued(program, workdir):
    """A front end that sends the next position and go before it stops an
    endless search: stop acts at once, then the queued search runs."""
    e = Engine(program, workdir)
    e.send("uci\nposition startpos\ngo infinite\n")
    e.read_for(0.5)
    e.send("position startpos moves d2d4\ngo depth 3\nisready\n")
    check(e.read_for(2.0, r"^readyok"), "endless search: isready not answered while it runs")
    check(not re.search(r"^bestmove", e.text(), re.M), "endless search: ended without a stop")
    e.send("stop\n")
    check(e.read_for(5.0, r"^bestmove[^\n]*\n(?:.*\n)*bestmove \S+"), "endless search: the queued search did not follow the stop")
    best = re.findall(r"^bestmove (\S+)", e.text(), re.M)
    check(len(best) == 2 and best[1][1] in "78", "endless search: the queued search is not Black's: %s" % best)
    check(e.close_and_wait() is not None, "endless search: still running after the input closed")


def perft_answers(program, workdir):
    """A perft too deep to end answers isready while it counts and ends on
    stop with its count so far; a second one ends on quit."""
    e = Engine(program, workdir)
    e.send("uci\nposition startpos\ngo perft 615\n")
    e.read_for(0.5)
    e.send("isready\n")
    check(e.read_for(3.0, r"^readyok"), "perft: isready not answered while counting")
    e.send("stop\n")
    check(e.read_for(3.0, r"^Nodes searched: \d+ \(partial\)"), "perft: not stopped by stop")
    m = re.search(r"^Nodes searched: (\d+) \(partial\)", e.text(), re.M)
    check(m and int(m.group(1)) > 0, "perft: the partial count is empty")
    e.send("go perft 615\n")
    e.read_for(0.3)
    e.send("quit\n")
    began = time.monotonic()
    while e.p.poll() is None and time.monotonic() - began < GONE_WITHIN:
        e.read_for(0.1)
    check(e.p.poll() is not None, "perft: still counting after quit")
    check(len(re.findall(r"\(partial\)", e.text())) == 2, "perft: quit did not end the count with its total")
    e.close_and_wait()
    # A count piped in at once is the answer the script asks for: the end
    # of the input does not cut it short.
    e = Engine(program, workdir)
    e.send("uci\nposition fen 8/8/8/3k4/8/8/8/4K1Q1 w - - 0 1\ngo perft 5\n")
    check(e.close_and_wait() is not None, "piped perft: still running")
    total = re.search(r"^Nodes searched: (\d+)$", e.text(), re.M)
    lines = sum(int(n) for n in re.findall(r"^[a-h][1-8][a-h][1-8][qrbn]?: (\d+)$", e.text(), re.M))
    check(total and int(total.group(1)) == lines > 0, "piped perft: the count was cut short")


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as workdir:
        closed_input(program, workdir)
        piped_at_once(program, workdir)
        endless_then_queued(program, workdir)
        perft_answers(program, workdir)
    if FAILURES:
        print("%d fault(s)" % len(FAILURES))
        return 1
    print("input on pipes: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
