#!/usr/bin/env python3
"""Judges one XBoard match from its saved PGN and its debug log.

Every game must be there, decided (1-0, 0-1 or 1/2-1/2) and ended the way a
sound game ends: mate, stalemate, a draw rule, resignation or an adjudication
by XBoard. A time forfeit, an illegal move, a false claim, an engine that
exits, or a game cut off by XBoard's exit all fail. The debug log must show
no illegal move and no engine that died, and must show that every protocol
command named with --sent reached the engine (alone or with arguments).

With --most-depth N every thinking line of the first engine (the one under
test) must be of depth N or less, and there must be some.

usage: xboard_check.py PGN DEBUGLOG GAMES ENGINE [--sent LINE]... [--fen]
       [--handshake MS] [--most-depth N]
"""
import re
import sys

NORMAL_END = re.compile(
    r"mate|stalemate|resign|repetition|50.move|fifty|insufficient|lack of force"
    r"|material|xboard adjudication|draw claim|perpetual",
    re.I)
ABNORMAL_END = re.compile(
    r"on time|forfeit|false|illegal|exit|crash|abort|disconnect|user adjudication"
    r"|killed|stall",
    re.I)
# Lines of the debug log that mean the game went wrong, whoever wrote them.
LOG_FAULTS = [
    (re.compile(r"illegal move", re.I), "an illegal move"),
    (re.compile(r"exited unexpectedly"), "an engine exited"),
    (re.compile(r"forfeit", re.I), "a forfeit"),
    (re.compile(r"false (draw|win|illegal)", re.I), "a false claim"),
    (re.compile(r"<first : .*Error - (Illegal|Ambiguous) Move", re.I),
     "the engine refused a move of the game"),
]


def split_games(text):
    games, current = [], None
    for line in text.splitlines():
        if line.startswith("[Event "):
            current = {"tags": {}, "moves": []}
            games.append(current)
        if current is None:
            continue
        tag = re.match(r'\[(\w+) "(.*)"\]\s*$', line)
        if tag:
            current["tags"][tag.group(1)] = tag.group(2)
        else:
            current["moves"].append(line)
    for g in games:
        g["movetext"] = " ".join(g["moves"]).strip()
    return games


def judge_game(n, game, engine, need_fen):
    """Returns a list of faults of game n (empty when it is sound)."""
    tags, text = game["tags"], game["movetext"]
    faults = []
    white, black = tags.get("White", "?"), tags.get("Black", "?")
    result = tags.get("Result", "?")
    end = re.search(r"\{([^{}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$", text)
    comment = end.group(1).strip() if end else ""
    numbers = re.findall(r"(\d+)\.", re.sub(r"\{[^{}]*\}", " ", text))
    moves = max((int(k) for k in numbers), default=0)
    print(f"  game {n}: {white} - {black}  {result}  {{{comment}}}  ({moves} moves)")

    if engine not in (white, black):
        faults.append(f"game {n}: {engine} did not play")
    if result not in ("1-0", "0-1", "1/2-1/2"):
        faults.append(f"game {n}: no result ({result})")
    if not end or end.group(2) != result:
        faults.append(f"game {n}: the move text does not end in the result")
    if ABNORMAL_END.search(comment) or not NORMAL_END.search(comment):
        faults.append(f"game {n}: abnormal end {{{comment}}}")
    if need_fen and "FEN" not in tags:
        faults.append(f"game {n}: not played from the set-up position")
    return faults


def handshake_ms(log):
    """Milliseconds from "xboard" to the engine's "feature ... done=1"."""
    sent = done = None
    for line in log.splitlines():
        m = re.match(r"(\d+) ([<>])first : (.*)", line)
        if not m:
            continue
        t, way, body = int(m.group(1)), m.group(2), m.group(3)
        if way == ">" and body.strip() == "xboard" and sent is None:
            sent = t
        if way == "<" and re.match(r"feature\b.*\bdone=1\b", body) and done is None:
            done = t
    if sent is None or done is None:
        return None
    return done - sent


def thinking_depths(log):
    """The depths of the first engine's thinking lines in the debug log."""
    return [int(m.group(1)) for m in
            re.finditer(r"^\d+ <first : +(\d+) +-?\d+ +\d+ +\d+ ", log, re.M)]


def main(argv):
    if len(argv) < 5:
        print(__doc__)
        return 2
    pgn_path, log_path, want, engine = argv[1], argv[2], int(argv[3]), argv[4]
    sent, need_fen, handshake, most_depth = [], False, None, None
    rest = argv[5:]
    while rest:
        opt = rest.pop(0)
        if opt == "--sent":
            sent.append(rest.pop(0))
        elif opt == "--fen":
            need_fen = True
        elif opt == "--handshake":
            handshake = int(rest.pop(0))
        elif opt == "--most-depth":
            most_depth = int(rest.pop(0))
        else:
            print(f"unknown option {opt}")
            return 2

    faults = []
    try:
        with open(pgn_path, encoding="latin-1") as f:
            games = split_games(f.read())
    except OSError as e:
        games = []
        faults.append(f"no saved games: {e}")
    try:
        with open(log_path, encoding="latin-1") as f:
            log = f.read()
    except OSError as e:
        log = ""
        faults.append(f"no debug log: {e}")

    if len(games) != want:
        faults.append(f"{len(games)} games saved, {want} expected")
    for n, game in enumerate(games, 1):
        faults += judge_game(n, game, engine, need_fen)

    for line in log.splitlines():
        for pattern, what in LOG_FAULTS:
            if pattern.search(line):
                faults.append(f"debug log shows {what}: {line.strip()}")
    sent_lines = [m.group(1).strip() for m in re.finditer(r"^\d+ >first : (.*)$", log, re.M)]
    for line in sent:
        if not any(s == line or s.startswith(line + " ") for s in sent_lines):
            faults.append(f'"{line}" was never sent to the engine')

    if handshake is not None:
        ms = handshake_ms(log)
        if ms is None:
            faults.append("the engine never finished the protocol 2 handshake")
        else:
            print(f"  handshake answered {ms} ms after \"xboard\"")
            if ms > handshake:
                faults.append(f"handshake took {ms} ms, more than {handshake} ms")

    if most_depth is not None:
        depths = thinking_depths(log)
        if not depths:
            faults.append("no thinking line of the engine in the debug log")
        else:
            print(f"  thinking lines up to depth {max(depths)}")
            if max(depths) > most_depth:
                faults.append(f"a thinking line of depth {max(depths)}, more than {most_depth}")

    for fault in faults:
        print(f"  FAULT: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
