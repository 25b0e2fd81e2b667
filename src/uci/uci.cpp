// The UCI front end. Lines are read by this unit's own reader (a "position"
// line has no length limit but a sane one); commands that arrive while a
// search runs wait in a queue, except the few a search answers at once.
#include "uci/uci.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "eval/eval.h"
#include "moves/attacks.h"
#include "front/modes.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "moves/position.h"
#include "search/comp.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/root.h"
#include "search/strength.h"
#include "search/thinking.h"
#include "search/time.h"
#include "search/worker.h"
#include "tb/syzygy.h"
#include "uci/options.h"
#include "uci/output.h"
#include "util/fenform.h"

// ---------------------------------------------------------------- constants

namespace {

constexpr size_t MAX_QUEUED = 64;     // lines kept while a search runs
constexpr int MAX_ECHO = 60;          // characters of a refused word shown back
constexpr float NO_TIME_LIMIT = 1e9f; // seconds: a search bounded otherwise
constexpr int UCI_MIN_DEPTH = 2;      // the first iteration always completes
// Perft subtrees of this depth are counted without a look at the input: a
// hundred thousand leaves at most in a busy middle game, so that a count
// answers within a fraction of a second even in the sanitizer build.
constexpr int PERFT_POLL_DEPTH = 3;

// The protocol's commands, then the ones users know from other engines.
constexpr const char *COMMANDS[] = {"uci",        "debug",    "isready", "setoption",
                                    "register",   "ucinewgame", "position", "go",
                                    "stop",       "ponderhit", "quit",     "d",
                                    "eval",       "bench"};

}  // namespace

// ---------------------------------------------------------------- globals

GoLimits Go;
int UciDebug = 0;
std::string (*UciBench)() = nullptr;

namespace {

std::deque<std::string> Queued;  // read during a search, carried out after it
bool Infinite = false;           // the running search ends only on "stop"
bool Pondering = false;          // "go ponder" until "ponderhit" or "stop"
bool StopAsked = false;
bool InputClosed = false;        // the front end's input has ended
bool QuitWaiting = false;        // a "quit" waits in the queue: nothing after it is read
bool Counting = false;           // "go perft" counts

// The game before a "position" line, restored when the line is refused.
struct GameSnapshot {
  Board board;
  int moves;
  MOVE history[MAX_GAME];
  UNDO undo[MAX_GAME];
};
GameSnapshot Snapshot;

// The FEN's move counters of the game position, which the engine's own
// draw rules do not keep (they count within the game record): what the
// last "position" gave, carried through its moves.
struct MoveCounters {
  long halfmove = 0;  // plies since the last capture or pawn move
  long fullmove = 1;  // starts at 1, grows after each Black move
};
MoveCounters Counters;

}  // namespace

// ---------------------------------------------------------------- helpers

namespace {

// Words split at blanks, as a FEN's fields are.
std::vector<std::string> Words(const std::string &line) { return FenFields(line); }

// Index of the first word that is a command; words.size() when none is.
// Unknown words before a command are skipped, as the protocol asks.
size_t CommandAt(const std::vector<std::string> &words) {
  for (size_t i = 0; i < words.size(); i++) {
    for (const char *c : COMMANDS) {
      if (words[i] == c) return i;
    }
  }
  return words.size();
}

// The next line to carry out: a queued one first, then standard input.
// Once QUIT has come, or the input has ended, the queued lines are the
// last: what the front end sent before it is carried out, nothing after.
bool NextLine(std::string &line) {
  if (!Queued.empty()) {
    line = Queued.front();
    Queued.pop_front();
    return true;
  }
  if (QuitRequested || InputClosed) return false;
  bool toolong = false;
  if (!UciReadLine(line, &toolong)) {
    InputClosed = true;
    return false;
  }
  if (toolong) {
    UciString("line longer than %zu bytes ignored", UCI_LINE_MAX);
    line.clear();
  }
  return true;
}

// ---------------------------------------------------------------- position

void SaveGame() {
  Snapshot.board = Current_Board;
  Snapshot.moves = mvno;
  memcpy(Snapshot.history, MoveHistory.data(), sizeof MoveHistory);
  memcpy(Snapshot.undo, UndoHistory, sizeof UndoHistory);
}

void RestoreGame() {
  Current_Board = Snapshot.board;
  mvno = Snapshot.moves;
  memcpy(MoveHistory.data(), Snapshot.history, sizeof MoveHistory);
  memcpy(UndoHistory, Snapshot.undo, sizeof UndoHistory);
}

// The legal move of Current_Board that the text names, or -1.
MOVE FindMove(const std::string &text) {
  if (text.size() < 4 || text.size() > 5) return NO_MOVE;
  std::string lower = text;
  for (char &c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&Current_Board, Current_Board.side, list);
  for (MOVE *p = list; p != end; ++p) {
    if (UciMoveText(*p) == lower && IsLegalMove(&Current_Board, *p)) return *p;
  }
  return NO_MOVE;
}

// The counters of a FEN's fields five and six, 0 and 1 when missing.
MoveCounters FenCounters(const std::vector<std::string> &fields) {
  constexpr long long MAX_COUNTER = 1000000000;
  MoveCounters c;
  long long n = 0;
  if (fields.size() > 4 && ReadInteger(fields[4], &n))
    c.halfmove = static_cast<long>(std::clamp(n, 0LL, MAX_COUNTER));
  if (fields.size() > 5 && ReadInteger(fields[5], &n))
    c.fullmove = static_cast<long>(std::clamp(n, 1LL, MAX_COUNTER));
  return c;
}

// The counters after m, a legal move of b.
MoveCounters CountersAfter(MoveCounters c, const Board &b, MOVE m) {
  const int mover = b.Squares[MoveFrom(m)], target = b.Squares[MoveTo(m)];
  // A Chess960 castling moves the king onto its own rook: no capture.
  const bool capture = target != 0 && (target > 0) != (mover > 0);
  c.halfmove = capture || mover == PAWN || mover == -PAWN ? 0 : c.halfmove + 1;
  if (b.side == BLACK) c.fullmove++;
  return c;
}

void Refuse(const std::string &why) {
  UciString("position refused: %s; the position stays as it was", why.c_str());
}

void RefusePosition(const std::string &why) {
  RestoreGame();
  Refuse(why);
}

void ReportPosition() {
  char now[FEN_SIZE];
  BoardToFEN(&Current_Board, now);
  UciString("position %s, %d moves in the record", now, mvno);
}

// position startpos|fen F... [moves M...].
void Position(const std::vector<std::string> &w);

// The game record holds the moves, so that the search sees repetitions; a
// game longer than the record restarts it from the position reached (older
// positions then no longer count for repetitions).
void SetPosition(const std::vector<std::string> &w) {
  size_t i = 0;
  std::vector<std::string> fields;
  if (i < w.size() && w[i] == "startpos") {
    fields = Words(START_FEN);
    i++;
  } else if (i < w.size() && w[i] == "fen") {
    for (i++; i < w.size() && w[i] != "moves"; i++) fields.push_back(w[i]);
  } else {
    Refuse("startpos or fen expected");
    return;
  }
  if (i < w.size() && w[i] != "moves") {
    Refuse("\"moves\" expected, not \"" + w[i].substr(0, MAX_ECHO) + "\"");
    return;
  }

  std::string fen, why;
  if (!CheckFenForm(fields, Chess960, fen, why)) {
    Refuse(why);
    return;
  }
  SaveGame();
  if (const char *fault = SetUpPosition(fen.c_str())) {
    Refuse(fault);
    return;
  }
  MoveCounters counters = FenCounters(fields);
  for (size_t k = i + 1; k < w.size(); k++) {
    const MOVE m = FindMove(w[k]);
    if (m == NO_MOVE) {
      RefusePosition("move " + std::to_string(k - i) + " (" + w[k].substr(0, MAX_ECHO) +
                     ") is not legal");
      return;
    }
    counters = CountersAfter(counters, Current_Board, m);
    AppendMoveRestarting(m);
  }
  Counters = counters;
}

void Position(const std::vector<std::string> &w) {
  SetPosition(w);
  if (UciDebug) ReportPosition();
}

// ---------------------------------------------------------------- go

// The leaves `depth` plies below b. Between the subtrees of the plies above
// PERFT_POLL_DEPTH the input is looked at, as a search looks at it, so that
// a long count answers "isready" and ends on "stop" or "quit"; *stopped is
// then set and the count is what was counted so far.
long long PolledCount(Board &b, int depth, bool *stopped) {
  if (depth <= PERFT_POLL_DEPTH) return CountMoves(&b, depth, 1);
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&b, b.side, list);
  long long total = 0;
  for (MOVE *p = list; p != end && !*stopped; ++p) {
    const MOVE m = *p;
    if (IsCastle(m) && !IsLegalCastle(&b, m)) continue;
    if (CheckUserInput()) {
      *stopped = true;
      break;
    }
    const int mover = b.side;
    const UNDO u = DoMove(&b, m);
    if (!InCheck(&b, mover)) total += PolledCount(b, depth - 1, stopped);
    UndoMove(&b, m, u);
  }
  return total;
}

// "go perft N": each legal root move with the count of its subtree, then
// the total, in the form test scripts compare against other engines. A
// count cut short says so after its total, and shows no line for the root
// move it was counting.
void Perft(int depth) {
  Board b = Current_Board;
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&b, b.side, list);
  long long total = 0;
  bool stopped = false;
  Counting = true;
  for (MOVE *p = list; p != end && !stopped; ++p) {
    const MOVE m = *p;
    if (IsCastle(m) && !IsLegalCastle(&b, m)) continue;
    const int mover = b.side;
    const UNDO u = DoMove(&b, m);
    if (!InCheck(&b, mover)) {
      const long long count = depth > 1 ? PolledCount(b, depth - 1, &stopped) : 1;
      if (!stopped) printf("%s: %lld\n", UciMoveText(m).c_str(), count);
      total += count;
    }
    UndoMove(&b, m, u);
  }
  Counting = false;
  printf(stopped ? "\nNodes searched: %lld (partial)\n\n" : "\nNodes searched: %lld\n\n", total);
}

// ---------------------------------------------------------------- d, bench

// Whether the side to move has a legal en-passant capture: the FEN that
// "d" shows names the square only then, as other engines' do.
bool EnPassantCapturable(Board b) {
  if (b.ep < 0 || b.ep > 63) return false;
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&b, b.side, list);
  for (MOVE *p = list; p != end; ++p) {
    if (IsEnPassant(*p) && IsLegalMove(&b, *p)) return true;
  }
  return false;
}

// "d": the board with its coordinates, its FEN of six fields, its hash key
// and the squares of the men giving check, walked from a8 towards h1.
void Display() {
  static const char letters[] = "kqbnrp PRNBQK";
  const char *rule = " +---+---+---+---+---+---+---+---+\n";
  printf("\n%s", rule);
  for (int row = 0; row < 8; row++) {
    for (int column = 0; column < 8; column++) {
      const int code = Current_Board.Squares[8 * row + column];
      printf(" | %c", code >= -6 && code <= 6 ? letters[code + 6] : '?');
    }
    printf(" | %d\n%s", 8 - row, rule);
  }
  printf("   a   b   c   d   e   f   g   h\n\n");

  Board shown = Current_Board;
  if (!EnPassantCapturable(shown)) shown.ep = -1;
  char fen[FEN_SIZE];
  BoardToFEN(&shown, fen);
  printf("Fen: %s %ld %ld\nKey: %016llX\nCheckers:", fen, Counters.halfmove, Counters.fullmove,
         static_cast<unsigned long long>(Current_Board.key));
  const bool white = Current_Board.side == WHITE;
  const int king = white ? Current_Board.WhiteKingSquare : Current_Board.BlackKingSquare;
  BITBOARD checkers =
      AttacksTo(&Current_Board, king) & (white ? Current_Board.BlackPieces : Current_Board.WhitePieces);
  while (checkers) {
    const int sq = std::countr_zero(checkers);
    checkers &= checkers - 1;
    printf(" %c%c", 'a' + sq % 8, '8' - sq / 8);
  }
  printf("\n");
}

int LeaveInput() { return 0; }

// "bench": the shell's bench; the game in progress comes back after it.
// Lines sent meanwhile wait unread until it ends: a "stop" must not cut a
// search short and change the signature.
void Bench() {
  if (!UciBench) {
    UciString("bench: not available here");
    return;
  }
  SaveGame();
  const FrontEnd front = Front;
  Front.input = LeaveInput;
  const std::string refused = UciBench();
  Front = front;
  RestoreGame();
  if (!refused.empty()) UciString("%s", refused.c_str());
}

}  // namespace

void ParseGo(const std::vector<std::string> &w) {
  Go.wtime = Go.btime = Go.winc = Go.binc = Go.movetime = UCI_NOT_GIVEN;
  Go.movestogo = Go.depth = Go.nodes = Go.mate = UCI_NOT_GIVEN;
  Go.infinite = Go.ponder = false;
  Go.nsearchmoves = 0;
  static constexpr const char *NUMBERED[] = {"wtime", "btime", "winc", "binc", "movetime",
                                             "movestogo", "depth", "nodes", "mate"};
  long long *const slot[] = {&Go.wtime, &Go.btime, &Go.winc, &Go.binc, &Go.movetime,
                             &Go.movestogo, &Go.depth, &Go.nodes, &Go.mate};
  for (size_t i = 0; i < w.size(); i++) {
    if (w[i] == "infinite") {
      Go.infinite = true;
      continue;
    }
    if (w[i] == "ponder") {
      Go.ponder = true;
      continue;
    }
    if (w[i] == "searchmoves") {
      while (i + 1 < w.size() && w[i + 1].size() >= 4 && w[i + 1].size() <= 5 &&
             isdigit(static_cast<unsigned char>(w[i + 1][1]))) {
        const MOVE m = FindMove(w[++i]);
        bool twice = false;
        for (int k = 0; k < Go.nsearchmoves; k++) twice = twice || Go.searchmoves[k] == m;
        if (m == NO_MOVE) {
          UciString("searchmoves: %s is not a legal move here, ignored", w[i].c_str());
        } else if (!twice && Go.nsearchmoves < MAX_MOVES) {
          Go.searchmoves[Go.nsearchmoves++] = m;
        }
      }
      continue;
    }
    bool known = false;
    for (size_t k = 0; k < std::size(NUMBERED); k++) {
      if (w[i] != NUMBERED[k]) continue;
      known = true;
      long long v = 0;
      if (i + 1 < w.size() && ReadInteger(w[i + 1], &v)) {
        *slot[k] = v < 0 ? 0 : v;
        i++;
      } else {
        UciString("go: %s needs a number", NUMBERED[k]);
      }
    }
    if (!known) UciString("go: unknown word %.*s ignored", MAX_ECHO, w[i].c_str());
  }
}

bool UciBookAllowed(const GoLimits &go) {
  const bool clocked =
      go.movetime != UCI_NOT_GIVEN || go.wtime != UCI_NOT_GIVEN || go.btime != UCI_NOT_GIVEN;
  const bool otherwise = go.depth != UCI_NOT_GIVEN || go.nodes != UCI_NOT_GIVEN ||
                         go.mate != UCI_NOT_GIVEN || go.infinite || go.nsearchmoves > 0;
  return clocked && !otherwise;
}

namespace {

long long Clamp(long long v, long long lo, long long hi) { return v < lo ? lo : v > hi ? hi : v; }

// No limit but "stop" when "go" gave none (or "infinite").
bool Endless() {
  const bool bounded = Go.movetime != UCI_NOT_GIVEN || Go.wtime != UCI_NOT_GIVEN ||
                       Go.btime != UCI_NOT_GIVEN || Go.depth != UCI_NOT_GIVEN ||
                       Go.nodes != UCI_NOT_GIVEN || Go.mate != UCI_NOT_GIVEN;
  return Go.infinite || !bounded;
}

}  // namespace

void SetLimits() {
  const bool white = Current_Board.side == WHITE;
  const long long mine = white ? Go.wtime : Go.btime, theirs = white ? Go.btime : Go.wtime;
  const long long inc = white ? Go.winc : Go.binc;
  constexpr long long MAX_CLOCK_MS = 10LL * INT32_MAX / 100;  // centiseconds must fit an int

  Params.depth = UCI_MIN_DEPTH;
  Params.moves = 0;
  Params.inc = 0.0f;
  MovesToGo = 0;
  UseClocks = 0;
  ExactMoveTime = 0;
  Params.movetime = NO_TIME_LIMIT;
  if (Go.movetime != UCI_NOT_GIVEN) {
    ExactMoveTime = 1;
    Params.movetime = static_cast<float>(std::max(0LL, Go.movetime - MoveOverheadMs)) / 1000.0f;
  } else if (mine != UCI_NOT_GIVEN || theirs != UCI_NOT_GIVEN) {
    UseClocks = 1;
    Params.mytime = static_cast<int>(Clamp(mine != UCI_NOT_GIVEN ? mine : theirs, 0, MAX_CLOCK_MS) / 10);
    Params.otime = static_cast<int>(Clamp(theirs != UCI_NOT_GIVEN ? theirs : mine, 0, MAX_CLOCK_MS) / 10);
    if (inc != UCI_NOT_GIVEN) Params.inc = static_cast<float>(Clamp(inc, 0, MAX_CLOCK_MS)) / 1000.0f;
    if (Go.movestogo > 0) MovesToGo = static_cast<int>(Clamp(Go.movestogo, 1, 1000));
  }

  long long depth = MAX_ITERATION_DEPTH;
  if (Go.depth != UCI_NOT_GIVEN) depth = Go.depth;
  if (Go.mate != UCI_NOT_GIVEN && 2 * Go.mate < depth) depth = 2 * Go.mate;
  MaxSearchDepth = static_cast<int>(Clamp(depth, 1, MAX_ITERATION_DEPTH));
  NodeLimit = Go.nodes != UCI_NOT_GIVEN ? static_cast<uint64_t>(Go.nodes > 0 ? Go.nodes : 1) : 0;

  if (Pondering) {
    UseClocks = 0;
    ExactMoveTime = 0;
    Params.movetime = NO_TIME_LIMIT;
  }
  Infinite = Pondering || Endless();
}

namespace {

// "ponderhit": the ponder search becomes the search of the move, timed from
// now with the limits that came with "go ponder".
void PonderHit() {
  Pondering = false;
  SetLimits();
  ApplyStrengthLimits();
  if (UseClocks) GetTimeLimit();
  MaxTime = Params.movetime;
  Gift = ElapsedSeconds();
}

void ClearLimits() {
  UseClocks = 0;
  ExactMoveTime = 0;
  MovesToGo = 0;
  NodeLimit = 0;
  MaxSearchDepth = MAX_ITERATION_DEPTH;
  Infinite = false;
  Pondering = false;
}

// The reply the table expects after `best`, or -1.
MOVE PonderMove(MOVE best) {
  if (best == NO_MOVE) return NO_MOVE;
  Board after = Current_Board;
  DoMove(&after, best);
  const std::optional<HashEntry> e = HashProbe(&after);
  return e && IsLegalMove(&after, e->move) ? e->move : NO_MOVE;
}

MOVE FirstLegalMove() {
  if (Go.nsearchmoves > 0) return Go.searchmoves[0];
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&Current_Board, Current_Board.side, list);
  for (MOVE *p = list; p != end; ++p) {
    if (IsLegalMove(&Current_Board, *p)) return *p;
  }
  return NO_MOVE;
}

// A search that ended by itself while the front end asked for an endless
// one: the best move waits for "stop". A line of any other command means
// the front end has moved on: the move goes first, then the line.
void WaitForStop() {
  std::string line;
  for (;;) {
    if (!NextLine(line)) {
      QuitRequested = 1;
      return;
    }
    const std::vector<std::string> w = Words(line);
    const size_t k = CommandAt(w);
    if (k == w.size()) {
      if (!w.empty()) UciString("unknown command %.*s ignored", MAX_ECHO, w[0].c_str());
      continue;
    }
    if (w[k] == "isready") {
      fputs("readyok\n", stdout);
    } else if (w[k] == "debug") {
      UciCommand(line);
    } else if (w[k] == "ponderhit" && Pondering) {
      // The search is over; an endless "go ponder" still waits for "stop".
      Pondering = false;
      if (!Endless()) return;
    } else if (w[k] == "stop" || w[k] == "ponderhit") {
      return;
    } else if (w[k] == "quit") {
      QuitRequested = 1;
      return;
    } else {
      Queued.push_front(line);
      return;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- reader

bool UciReadLine(std::string &line, bool *toolong) {
  line.clear();
  *toolong = false;
  bool any = false;
  int c;
  while ((c = getc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < UCI_LINE_MAX) {
      line += static_cast<char>(c);
    } else {
      *toolong = true;
    }
  }
  return any;
}

bool IsUciCommand(const char *line) {
  const std::vector<std::string> w = Words(line);
  return w.size() == 1 && w[0] == "uci";
}

// ---------------------------------------------------------------- session

int UciLoop() {
  UCI = 1;
  InstallUciFrontEnd();
  SyzygyMessage = [](const char *text) {
    UciString("%s", text);
    fflush(stdout);
  };
  Post = 1;  // the info lines are the front end's view of the search
  fputs("\n", stdout);  // ends the prompt's line: "id name" must start its own
  UciCommand("uci");
  std::string line;
  while (NextLine(line)) {
    // A search this line asks for is on the clock from now.
    Requested = ReadClock();
    const int r = UciCommand(line);
    if (r == UCI_QUIT) break;
    if (r == UCI_SEARCH) UciSearch();
    Requested = {0, 0};
  }
  return 0;
}

int UciCommand(const std::string &line) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return UCI_NONE;
  const size_t k = CommandAt(words);
  if (k == words.size()) {
    UciString("unknown command %.*s ignored", MAX_ECHO, words[0].c_str());
    return UCI_NONE;
  }
  if (k > 0) UciString("unknown word %.*s ignored", MAX_ECHO, words[0].c_str());
  const std::string &cmd = words[k];
  const std::vector<std::string> args(words.begin() + static_cast<long>(k) + 1, words.end());

  if (cmd == "uci") {
    const std::string id =
        std::string("id name Caldrix ") + VERSION + "\nid author the Caldrix developers\n";
    fputs(id.c_str(), stdout);
    PrintOptions();
    fputs("uciok\n", stdout);
    if (!SettingsReport.empty()) UciString("%s", SettingsReport.c_str());
  } else if (cmd == "debug") {
    if (args.size() == 1 && (args[0] == "on" || args[0] == "off")) {
      UciDebug = args[0] == "on";
    } else {
      UciString("debug: on or off");
    }
  } else if (cmd == "isready") {
    fputs("readyok\n", stdout);
  } else if (cmd == "setoption") {
    SetOption(args);
  } else if (cmd == "ucinewgame") {
    // Nothing learnt in one game carries over to the next; the tables are
    // made and emptied now, not on the clock of the first move.
    SetupHash();
    ClearHash();
    SetBoard(&Current_Board, START_FEN);
    Counters = MoveCounters{};
  } else if (cmd == "position") {
    Position(args);
  } else if (cmd == "go") {
    if (!args.empty() && args[0] == "perft") {
      long long depth = 0;
      if (args.size() != 2 || !ReadInteger(args[1], &depth) || depth < 1) {
        UciString("go perft: a depth of at least 1 is needed");
        return UCI_NONE;
      }
      Perft(static_cast<int>(depth > 64 ? 64 : depth));
      return UCI_NONE;
    }
    ParseGo(args);
    return UCI_SEARCH;
  } else if (cmd == "d") {
    Display();
  } else if (cmd == "eval") {
    // The console's report, as plain lines, as other engines answer "eval".
    Analyse(Current_Board);
  } else if (cmd == "bench") {
    Bench();
  } else if (cmd == "quit") {
    return UCI_QUIT;
  }
  // "register" needs nothing; "stop" and "ponderhit" mean nothing without a search.
  return UCI_NONE;
}

void UciSearch() {
  Pondering = Go.ponder;
  SetLimits();
  const int book = BookON;
  if (!UciBookAllowed(Go)) BookON = 0;
  StopAsked = false;
  std::copy(Go.searchmoves, Go.searchmoves + Go.nsearchmoves, RootOnly);
  RootOnlyCount = Go.nsearchmoves;

  MOVE best = Comp();
  RootOnlyCount = 0;
  if (best == NO_MOVE) best = FirstLegalMove();  // a move whenever there is one
  const MOVE ponder = PonderMove(best);
  if (UciDebug && !Pondering && (UseClocks || Go.movetime != UCI_NOT_GIVEN))
    UciString("time budget %.3f s", static_cast<double>(Params.movetime));
  if (Infinite && !StopAsked && !QuitRequested) WaitForStop();
  UciBestMove(best, ponder);

  BookON = book;
  ClearLimits();
}

namespace {

// Whether "stop", "quit", "ponderhit", "debug" or the end of the input,
// read during a search, acts on it now: when nothing waits before it, or
// when the search has no end of its own (a deep count has none in
// practice), so that nothing queued could run before it anyway. Otherwise
// it waits its turn, as every line does: the front end's commands are
// carried out in the order it sent them, and a "quit" sent after
// "position" and "go" ends the search that "go" starts.
bool ActsNow() { return Queued.empty() || Infinite || Counting; }

// A line of one of those commands, acting on the running search: 1 when it
// stops it.
int ActOnSearch(const std::string &cmd, const std::string &line) {
  if (cmd == "stop") {
    StopAsked = true;
    return 1;
  }
  if (cmd == "quit") {
    QuitRequested = 1;
    return 1;
  }
  // A hit ends only the pondering; a normal search has nothing to do with it.
  if (cmd == "ponderhit") {
    if (Pondering) PonderHit();
    return 0;
  }
  UciCommand(line);  // debug
  return 0;
}

bool ActsOnSearch(const std::string &cmd) {
  return cmd == "stop" || cmd == "quit" || cmd == "ponderhit" || cmd == "debug";
}

// The command word of a queued line (queued lines always have one).
std::string QueuedCommand(const std::string &line) {
  const std::vector<std::string> w = Words(line);
  const size_t k = CommandAt(w);
  return k < w.size() ? w[k] : std::string();
}

}  // namespace

int UciSearchInput() {
  // The lines that waited for this search: a "stop" or "quit" sent after
  // the "go" that started it.
  while (!Queued.empty()) {
    const std::string line = Queued.front();
    const std::string cmd = QueuedCommand(line);
    if (!ActsOnSearch(cmd)) break;
    Queued.pop_front();
    if (cmd == "quit") QuitWaiting = false;
    if (ActOnSearch(cmd, line)) return 1;
  }
  // The end of the input has come to its turn: an endless search would
  // never end, and no one waits for a bounded one beyond its move, which
  // goes out now. A count is the answer a script piped in asks for, as
  // other engines give it: only "stop" and "quit" end it.
  if (InputClosed && Queued.empty() && !Counting) {
    QuitRequested = 1;
    return 1;
  }
  if (InputClosed || QuitWaiting) return 0;
  if (!Bioskey() || !Bioskey()) return 0;

  std::string line;
  bool toolong = false;
  if (!UciReadLine(line, &toolong)) {
    InputClosed = true;
    if (!ActsNow() || Counting) return 0;
    QuitRequested = 1;
    return 1;
  }
  if (toolong) {
    UciString("line longer than %zu bytes ignored", UCI_LINE_MAX);
    return 0;
  }
  const std::vector<std::string> w = Words(line);
  const size_t k = CommandAt(w);
  if (k == w.size()) {
    if (!w.empty()) UciString("unknown command %.*s ignored", MAX_ECHO, w[0].c_str());
    return 0;
  }
  // "isready" is answered at once, even past queued lines: the front end
  // uses it to see that the engine is alive.
  if (w[k] == "isready") {
    UciCommand(line);
    return 0;
  }
  if (ActsOnSearch(w[k]) && ActsNow()) return ActOnSearch(w[k], line);
  // Without a ponder search and with nothing queued, a hit is for nothing.
  if (w[k] == "ponderhit" && Queued.empty()) return 0;
  // A front end that floods a running search loses the excess, not "stop".
  if (Queued.size() >= MAX_QUEUED) {
    if (w[k] == "stop" || w[k] == "quit") return ActOnSearch(w[k], line);
    UciString("too many commands during the search: %s dropped", w[k].c_str());
    return 0;
  }
  if (w[k] == "quit") QuitWaiting = true;
  Queued.push_back(line);
  return 0;
}

// ---------------------------------------------------------------- front end

namespace {

void UciThinkingLine(int score, Board *B) {
  MainWorker.Root.PrintedPV = 1;
  UciThinking(score, B);
}

void UciNoRootEntry() { UciString("no table entry for the root position"); }

// The lines of an iteration of several: "multipv k" when the front end asked
// for more than one.
void UciLines() {
  const int shown = std::min(MultiPV, NLines);
  for (int k = 0; k < shown; k++) UciLine(Lines[k], k + 1, MultiPV > 1);
}

void Silent() {}
void SilentMove(MOVE) {}

SearchMode UciMode() {
  SearchMode mode = FlagsMode();
  mode.endless = Infinite;
  return mode;
}

// UCI ponders through "go ponder", never through the XBoard ponder search,
// and has no analysis session to go on with.
int LeaveAnalysis() {
  AnalyseMode = 0;
  return 0;
}

}  // namespace

void InstallUciFrontEnd() {
  Front = {.mode = UciMode,
           .search_start = Silent,
           .thinking = UciThinkingLine,
           .root_move = UciCurrentMove,
           .lines = UciLines,
           .book_move = UciBookMove,
           .no_move = UciNoMove,
           .no_root_entry = UciNoRootEntry,
           .statistics = SilentMove,
           .played = SilentMove,
           .resign = Silent,
           .input = UciSearchInput,
           .wait_ponder = Silent,
           .analysis_next = LeaveAnalysis,
           .search_end = Silent,
           .leave = StopPlaying};
}
