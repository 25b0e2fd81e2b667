// The command dispatcher. Commands are tested one after another by exact,
// case-insensitive comparison of the whole first word, in a fixed order; a
// line that matches none is handed to the move parser.
#include "ui/parser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "board/board.h"
#include "book/study.h"
#include "book/writer.h"
#include "epd/epd.h"
#include "eval/eval.h"
#include "front/modes.h"
#include "moves/moveparse.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "moves/position.h"
#include "search/hash.h"
#include "search/threads.h"
#include "search/time.h"
#include "tb/syzygy.h"
#include "uci/options.h"
#include "ui/nav.h"
#include "ui/proto2.h"
#include "util/fenform.h"
#include "util/text.h"

char words[MAX_WORDS][WORD_SIZE];

namespace {

int FirstGroup(const std::string &cmd, int side);
int SecondGroup(const std::string &cmd, int n, int side, const char *line);
int NotACommand();

}  // namespace

int ParseInput(const char *line) {
  const int n = CountWords(line);
  if (n == 0) {
    PrintBoard(Current_Board);
    return 0;
  }
  if (n > MAX_WORDS) {
    Error(0);
    return 0;
  }
  GetWords(line, n);

  std::string cmd = words[0];
  for (char &c : cmd) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const int side = Current_Board.side;

  if (n == 1) {
    const int r = FirstGroup(cmd, side);
    if (r != INT_MIN) return r;
  }
  const int r = SecondGroup(cmd, n, side, line);
  if (r != INT_MIN) return r;
  return NotACommand();
}

int CountWords(const char *line) {
  char first[WORD_SIZE];
  return WordAt(line, 0, first, sizeof first);
}

void GetWords(const char *line, int n) {
  for (int i = 0; i < MAX_WORDS; i++) words[i][0] = '\0';
  for (int i = 0; i < n && i < MAX_WORDS; i++) WordAt(line, i, words[i], WORD_SIZE);
}

void Error(int code) {
  static const char *const messages[] = {
      "Error - Illegal Input!\n", "Error - Unrecognised Command!\n", "Error - Illegal Move!\n",
      "Error - Already on First Move!\n", "Error - Already on Last Move!\n"};
  if (code >= 0 && code < 5) printf("%s", messages[code]);
}

namespace {

// INT_MIN from a group means "not a command of this group".
constexpr int NOT_HERE = INT_MIN;

// XBoard's "st": seconds kept back from each move for the move to reach the
// front end, but never more than half the time.
constexpr float ST_MARGIN = 0.1f;
constexpr float ST_MIN_SHARE = 0.5f;

// Castles on `wing` (1 king side, 2 queen side). When it cannot, the
// console and protocol 2 say so; protocol 1 expects nothing.
int Castle(int wing) {
  const int r = PositionRefused ? 0 : Check_Castle(&Current_Board, wing);
  if (r == 0 && Protocol2()) ReportIllegalMove(words[0], PARSE_ILLEGAL);
  if (r == 0 && !XBoard) Error(2);
  return r;
}

// A Chess960 position number written in digits only, or -1.
long PositionNumber(const char *text) {
  const size_t len = strlen(text);
  if (len == 0 || len > 3 || strspn(text, "0123456789") != len) return -1;
  return strtol(text, nullptr, 10);
}

// The text after the first `skip` words of a line, without its line end.
std::string RestOfLine(const char *line, int skip) {
  const char *p = line;
  for (int i = 0; i < skip; i++) {
    while (*p == ' ') p++;
    while (*p && *p != ' ' && *p != '\n' && *p != '\r') p++;
  }
  while (*p == ' ') p++;
  std::string rest = p;
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
  return rest;
}

// A coordinate move of the side to move's king onto its own castling
// rook: that castling (2), or 0 when it is not allowed. NOT_HERE for any
// other text.
int KingTakesRook(const std::string &cmd) {
  if (cmd.size() != 4) return NOT_HERE;
  const Board &b = Current_Board;
  const int from = GetSquare(cmd[0], cmd[1]), to = GetSquare(cmd[2], cmd[3]);
  if (cmd[0] < 'A' || cmd[0] > 'H' || cmd[2] < 'A' || cmd[2] > 'H' || cmd[1] < '1' || cmd[1] > '8' ||
      cmd[3] < '1' || cmd[3] > '8')
    return NOT_HERE;
  const int king = b.side == WHITE ? b.WhiteKingSquare : b.BlackKingSquare;
  const int rook = b.side == WHITE ? ROOK : -ROOK;
  if (from != king || b.Squares[to] != rook) return NOT_HERE;
  for (int wing = 0; wing < 2; wing++) {
    const int right = 2 * b.side + wing;
    if ((b.castle & (1 << right)) && b.castleRook[right] == to) return Castle(wing + 1);
  }
  return NOT_HERE;
}

// One-word commands.
int FirstGroup(const std::string &cmd, int side) {
  (void)side;
  if (cmd == "QUIT" || cmd == "EXIT" || cmd == "RESIGN" || cmd == "Q") return -1;
  if (cmd == "BOARD" || cmd == "B") {
    PrintBoard(Current_Board);
    return 0;
  }
  if (cmd == "DFEN" || cmd == "FEN") {
    char fen[FEN_SIZE];
    BoardToFEN(&Current_Board, fen);
    printf("FEN is : %s\n", fen);
    return 0;
  }
  if (cmd == "NEW" || cmd == "RESET") {
    Chess960 = 0;  // a variant, if any, follows the new game
    SetBoard(&Current_Board, START_FEN);
    PositionRefused = 0;
    if (Protocol2()) ClearDepthLimit();
    if (XBoard) {
      Computer[0] = 0;
      Computer[1] = 1;
      ComputerGO = 1;
    } else {
      PrintBoard(Current_Board);
    }
    return 0;
  }
  if (cmd == "COMP") return 1;
  if (cmd == "TABLEBASES" || cmd == "TB") {
    TBON = !TBON;
    printf(TBON ? "Endgame Tablebases ON!\n" : "Endgame Tablebases OFF!\n");
    return 0;
  }
  if (cmd == "HELP") {
    PrintHelp();
    return 0;
  }
  if (cmd == "BK" && Protocol2()) {
    PrintBookMoves();
    return 0;
  }
  if (cmd == "BOOK" || cmd == "BK") {
    BookON = !BookON;
    printf(BookON ? "Opening Book ON!\n" : "Opening Book OFF!\n");
    return 0;
  }
  if (cmd == "STUDY") {
    StudyFile();
    return 0;
  }
  if (cmd == "SAVEBOOK") {
    SaveOpeningBook();
    return 0;
  }
  if (cmd == "TEST") {
    Requested = {0, 0};  // each position of the suite has its own time
    RunTestSuite("", 0);
    return 0;
  }
  if (cmd == "GO") {
    ComputerGO = 1;
    Computer[side] = 1;
    Computer[1 - side] = 0;
    return 0;
  }
  if (cmd == "XBOARD") {
    XBoard = 1;
    Params.movetime = 0.0f;
    Params.depth = 2;
    ComputerGO = 1;
    Computer[1] = 1;
    Post = 0;
    signal(SIGINT, SIG_IGN);
    printf("\n");
    return 0;
  }
  // Chess960 castling as the king taking its own rook ("e1h1").
  if (Current_Board.chess960) {
    const int r = KingTakesRook(cmd);
    if (r != NOT_HERE) return r;
  }
  // Castling words. E1G1 and friends castle only while that king is at
  // home; otherwise they go on to be read as ordinary moves.
  const int king_home = side == WHITE ? Current_Board.WhiteKingSquare == 60
                                      : Current_Board.BlackKingSquare == 4;
  if (Current_Board.chess960) {
    // Only the wing words castle: a Chess960 king may really step to g1.
  } else if (king_home && ((side == WHITE && cmd == "E1G1") || (side == BLACK && cmd == "E8G8"))) {
    return Castle(1);
  } else if (king_home && ((side == WHITE && cmd == "E1C1") || (side == BLACK && cmd == "E8C8"))) {
    return Castle(2);
  }
  if (cmd == "0-0" || cmd == "O-O") return Castle(1);
  if (cmd == "0-0-0" || cmd == "O-O-O") return Castle(2);
  if (cmd == "EVAL" || cmd == "ANALYSE" || cmd == "ANALY") {
    Analyse(Current_Board);
    return 0;
  }
  if (cmd == "UNDO" || cmd == "RETAKE" || cmd == "BACK" || cmd == "U") {
    // The move stays in the record, so REDO can replay it.
    if (mvno <= 0) {
      Error(3);
      return 0;
    }
    mvno--;
    UndoRecordedMove(&Current_Board, MoveHistory[mvno], UndoHistory[mvno]);
    if (!Protocol2()) PrintBoard(Current_Board);
    return 0;
  }
  if (cmd == "REMOVE" && Protocol2()) {
    RemoveTwoPlies();
    return 0;
  }
  if (cmd == "REDO" || cmd == "FORWARD" || cmd == "R") {
    if (mvno >= MAX_GAME - 1 || MoveHistory[mvno] == NO_MOVE) {
      Error(4);
      return 0;
    }
    UndoHistory[mvno] = DoRecordedMove(&Current_Board, MoveHistory[mvno]);
    if (!Protocol2()) PrintBoard(Current_Board);
    mvno++;
    return 0;
  }
  if (cmd == "POST") {
    Post = 1;
    return 0;
  }
  if (cmd == "NOPOST") {
    Post = 0;
    return 0;
  }
  if (cmd == "WHITE") {
    Computer[0] = 0;
    Computer[1] = 1;
    ComputerGO = 0;
    Current_Board.side = WHITE;
    return 0;
  }
  if (cmd == "BLACK") {
    Computer[0] = 1;
    Computer[1] = 0;
    ComputerGO = 0;
    Current_Board.side = BLACK;
    return 0;
  }
  if (cmd == "FORCE" || cmd == "STOP" || cmd == "COFF") {
    Computer[0] = Computer[1] = 0;
    return 0;
  }
  if (cmd == "ANALYZE") {
    AnalyseMode = 1;
    if (!Protocol2()) printf("Analyse mode: 'exit' to stop\n");
    return 1;
  }
  if (cmd == "EASY") {
    Ponder = 0;
    return 0;
  }
  if (cmd == "HARD") {
    Ponder = 1;
    return 0;
  }
  if (cmd == "HINT") {
    GetHint();
    return 0;
  }
  if (cmd == "SKILL") {
    printf("Skill Levels : White %d  Black %d\n", Params.wskill, Params.bskill);
    return 0;
  }
  if (cmd == "EDIT") {
    PositionRefused = 0;
    EditMode();
    return 0;
  }
  // Move now: only a running search has anything to cut short (it reads
  // the line itself), so here it does nothing.
  if (cmd == "?") return 0;
  return NOT_HERE;
}

// Commands of any length.
int SecondGroup(const std::string &cmd, int n, int side, const char *line) {
  const char *name = cmd.c_str();
  if (cmd == "MOVEGEN" || cmd == "PERFT") {
    if (n != 2) {
      printf("Usage : %s <ply>\n", name);
      return 0;
    }
    const long depth = ReadNumber(words[1]);
    printf("Progress : ");
    const TimeStamp t0 = ReadClock();
    const int64_t count = CountMoves(&Current_Board, static_cast<int>(std::clamp(depth, -1L, 1000L)), 0);
    const TimeStamp t1 = ReadClock();
    const double seconds = static_cast<double>(t1.time - t0.time) + (t1.millitm - t0.millitm) / 1000.0;
    printf("\nTotal: %lld Moves\n%.2f Seconds\n\n", static_cast<long long>(count), seconds);
    return 0;
  }
  if (cmd == "SD" && Protocol2()) {
    SetDepthLimit(n == 2 ? words[1] : "");
    return 0;
  }
  if (cmd == "DEPTH" || cmd == "SD") {
    if (n != 2) {
      printf("Usage : %s <ply>\n", name);
      return 0;
    }
    const long d = ReadNumber(words[1]);
    if (d <= 0) {
      printf("Depth Must be At Least 1 ply!\n");
    } else {
      printf("Default Search Depth set to %ld Ply\n", d);
      Params.depth = static_cast<int>(d);
    }
    return 0;
  }
  if (cmd == "ST" || cmd == "LIMIT") {
    if (n != 2) {
      printf("Usage : %s <time/seconds>\n", name);
      return 0;
    }
    const long t = ReadNumber(words[1]);
    Params.movetime = static_cast<float>(t);
    if (!Protocol2()) printf("Default Search Time set to %ld seconds\n", t);
    // XBoard's exact time per move: each move takes it, less a margin for
    // the line to reach the front end, whatever the clocks say.
    if (XBoard) {
      const float exact = ReadSeconds(words[1]);
      Params.movetime = std::max(exact - ST_MARGIN, exact * ST_MIN_SHARE);
      ExactMoveTime = 1;
    }
    return 0;
  }
  if (cmd == "TIME") {
    if (n != 2) {
      printf("Usage : TIME <time/centisecs>\n");
      return 0;
    }
    Params.mytime = static_cast<int>(ReadNumber(words[1]));
    if (!ExactMoveTime) Params.movetime = static_cast<float>(Params.mytime);
    return 0;
  }
  if (cmd == "OTIM") {
    if (n != 2) {
      printf("Usage : OTIM <time/centisecs>\n");
      return 0;
    }
    Params.otime = static_cast<int>(ReadNumber(words[1]));
    return 0;
  }
  if (cmd == "HASH") {
    if (n != 2) {
      printf("Usage : HASH <0-16>\n");
      return 0;
    }
    const long h = ReadNumber(words[1]);
    if (h < 0 || h > 20) {
      printf("Size must be between 0-20!\n");
      return 0;
    }
    Params.hash = static_cast<int>(h);
    printf("Default Hash Size set to %ld kb\n", 1L << h);
    FreeHash();  // the next search allocates the new size
    return 0;
  }
  // XBoard's "cores N" and "memory MB" (protocol 2, features smp and memory).
  if (cmd == "CORES") {
    if (n != 2) {
      printf("Usage : CORES <threads>\n");
      return 0;
    }
    // XBoard defines no answer to "cores": under protocol 2 the note is a comment.
    const std::string clamped = SetThreads(static_cast<int>(ReadNumber(words[1])));
    if (!clamped.empty()) printf(XBoard && Protocol2() ? "# %s\n" : "%s\n", clamped.c_str());
    if (!XBoard) printf("Searching with %d thread%s\n", Threads, Threads == 1 ? "" : "s");
    return 0;
  }
  if (cmd == "MEMORY") {
    if (n != 2) {
      printf("Usage : MEMORY <megabytes>\n");
      return 0;
    }
    // XBoard sends this before every game: the same size keeps the tables
    // and only empties them.
    const std::string refused = ResizeHash(ReadNumber(words[1]));
    if (!refused.empty()) printf(XBoard ? "tellusererror %s\n" : "%s\n", refused.c_str());
    else if (!XBoard) printf("Hash set to %lld MB\n", HashMegabytes());
    return 0;
  }
  if (cmd == "SKILL") {
    if (n != 2) {
      printf("Usage : %s <skill>\n", name);
      return 0;
    }
    const long s = ReadNumber(words[1]);
    if (s < 1 || s > 10) {
      printf("Skill Must Be Between 1-10!\n");
    } else if (side == WHITE) {
      printf("Skill Level for White Set to %ld\n", s);
      Params.wskill = static_cast<int>(s);
    } else {
      printf("Skill Level for Black Set to %ld\n", s);
      Params.bskill = static_cast<int>(s);
    }
    return 0;
  }
  if (cmd == "AUTO" && n == 2) {
    const long m = ReadNumber(words[1]);
    if (m <= 0) {
      printf("Number of Moves Must Be > 0!\n");
      return 0;
    }
    printf("Doing Automoves for %ld ply\n", m);
    automoves = static_cast<int>(m);
    return 3;
  }
  if (cmd == "NAME") {
    printf("tellics say Hello %s, I'm Caldrix v%s\n", words[1], VERSION);
    return 0;
  }
  if (cmd == "SETBOARD" || cmd == "SET") {
    if (n < 2) {
      printf("Usage : SETBOARD <FEN>\n");
      return 0;
    }
    std::string fen = std::string(words[1]) + " " + words[2] + " " + words[3] + " " + words[4];
    PositionRefused = 0;
    // A front end of protocol 2 hears of a malformed text; the console and
    // protocol 1 read any text as best they can.
    std::string why;
    if (Protocol2() && !CheckFenForm(FenFields(RestOfLine(line, 1)), Chess960, fen, why)) {
      ReportRefusedPosition(why.c_str());
      return 0;
    }
    if (const char *fault = SetUpPosition(fen.c_str())) ReportRefusedPosition(fault);
    return 0;
  }
  if (cmd == "VARIANT") {
    if (n != 2) {
      printf("Usage : VARIANT <normal|fischerandom>\n");
      return 0;
    }
    std::string variant = words[1];
    for (char &c : variant) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (variant != "normal" && variant != "fischerandom") {
      printf("Error (unsupported variant): %s\n", words[1]);
      return 0;
    }
    Chess960 = variant == "fischerandom";
    // Castling rights already set keep their rooks; from now on set-ups
    // read and write the variant's castling.
    Current_Board.chess960 = Chess960 || Current_Board.chess960;
    return 0;
  }
  if (cmd == "CHESS960") {
    // Position by number (0-959, 518 is the standard one), or at random.
    if (n > 2) {
      printf("Usage : CHESS960 [<number 0-959>]\n");
      return 0;
    }
    const long number = n == 2 ? PositionNumber(words[1]) : static_cast<long>(960.0 * rand() / 2147483648.0);
    if (number < 0 || number > 959) {
      printf("Usage : CHESS960 [<number 0-959>]\n");
      return 0;
    }
    char fen[FEN_SIZE];
    Chess960Fen(static_cast<int>(number), fen);
    Chess960 = 1;
    PositionRefused = 0;
    SetBoard(&Current_Board, fen);
    printf("Chess960 position %ld\n", number);
    PrintBoard(Current_Board);
    return 0;
  }
  if (cmd == "GOTO") {
    if (n != 3) {
      printf("Usage : GOTO <mvno> <W/B>\n");
      return 0;
    }
    GotoMove(&Current_Board, words[1], words[2]);
    return 0;
  }
  if (cmd == "MOVES" || cmd == "MOVELIST") {
    if (n != 3) {
      printf("Usage : %s <from> <to>\n", name);
      return 0;
    }
    MoveList(words[1], words[2]);
    return 0;
  }
  if (cmd == "RESULT") {
    Computer[0] = Computer[1] = 0;
    ComputerGO = 0;
    return 0;
  }
  if (cmd == "LEVEL") {
    if (n != 4) {
      printf("Usage : Level <Moves> <Time> <Inc>\n");
      return 0;
    }
    SetTimeControl(words[1], words[2], words[3]);
    ExactMoveTime = 0;
    return 0;
  }
  if (cmd == "DRAW" || cmd == "COMPUTER" || cmd == "EDIT" || cmd == "RANDOM" || cmd == "RATING")
    return 0;
  // Protocol 2: a front end that never sends PROTOVER sees none of this.
  if (cmd == "PROTOVER") {
    if (n != 2) {
      printf("Usage : PROTOVER <version>\n");
      return 0;
    }
    const long version = ReadNumber(words[1]);
    Protover = static_cast<int>(std::clamp(version, 0L, 1000L));
    SyzygyMessage = PrintNote;
    if (version >= 2) PrintFeatures();
    return 0;
  }
  if (cmd == "OPTION" && Protocol2()) {
    SetEngineOption(RestOfLine(line, 1).c_str());
    return 0;
  }
  if (cmd == "EGTPATH" && Protocol2() && n >= 3) {
    SetTablebasePath(words[1], RestOfLine(line, 2).c_str());
    return 0;
  }
  // debug=1 accepted: lines that start with "#" reach the front end's log only.
  if (cmd == "ACCEPTED" && n >= 2 && strcasecmp(words[1], "debug") == 0 && !SettingsReport.empty()) {
    printf("# %s\n", SettingsReport.c_str());
    return 0;
  }
  if (cmd == "ACCEPTED" || cmd == "REJECTED") return 0;
  // Every earlier line is done by now; a ping read during a search waits
  // for the move instead (search/input.cpp).
  if (cmd == "PING") {
    if (n < 2) {
      printf("Usage : PING <number>\n");
      return 0;
    }
    printf("pong %s\n", words[1]);
    return 0;
  }
  return NOT_HERE;
}

// A line whose first word is no command: a move, or nothing known. A text
// shaped like a move that fits none has had its message from the parser,
// so the user sees both lines.
// Protocol 2 wants "Illegal move: TEXT" alone, so that the front end takes
// the move back, and "Error (unknown command): TEXT" for a word it does not
// know.
int NotACommand() {
  const bool protocol2 = Protocol2();
  if (protocol2 && PositionRefused &&
      (ParseMove(words[0], Current_Board, 0, MoveReading()) != NO_MOVE || ParseFault != PARSE_NOT_A_MOVE)) {
    ReportIllegalMove(words[0], PARSE_ILLEGAL);
    return 0;
  }
  const MOVE m = ParseMove(words[0], Current_Board, protocol2 ? 0 : 1, MoveReading());
  if (m == NO_MOVE || !AppendMove(m)) {
    if (protocol2 && m == NO_MOVE && ParseFault != PARSE_NOT_A_MOVE) {
      ReportIllegalMove(words[0], ParseFault);
      return 0;
    }
    if (protocol2 && m == NO_MOVE) {
      printf("Error (unknown command): %s\n", words[0]);
      return 0;
    }
    Error(1);
    return 0;
  }
  return 2;
}

}  // namespace
