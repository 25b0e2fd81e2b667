// The engine's start-up order, its settings, the main loop and the prompt.
#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>

#include "board/board.h"
#include "board/tables.h"
#include "book/book.h"
#include "epd/epd.h"
#include "eval/network.h"
#include "front/modes.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/verify.h"
#include "pers/pers.h"
#include "pers/shipped.h"
#include "search/comp.h"
#include "search/draw.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/threads.h"
#include "search/time.h"
#include "shell/bench.h"
#include "shell/config.h"
#include "tb/probe.h"
#include "tb/syzygy.h"
#include "tune/nnuetool.h"
#include "tune/run.h"
#include "tune/selfplay.h"
#include "tune/tune.h"
#include "uci/options.h"
#include "uci/uci.h"
#include "ui/parser.h"
#include "ui/proto2.h"
#include "ui/report.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// What start-up had to change in the settings it was given, for the
// handshakes' settings line; empty when nothing.
std::string StartupNote;

}  // namespace

int CaldrixMain(int argc, char **argv) {
  // A closed standard stream would be taken by the first file opened (a
  // table read as commands, output written into a book).
  KeepStandardStreamsOpen();

  // Front ends depend on every line reaching them at once, and the search's
  // input polling looks at the descriptor, so nothing may sit in a buffer.
  setvbuf(stdout, nullptr, _IONBF, 0);
  setvbuf(stdin, nullptr, _IONBF, 0);
  fflush(nullptr);
  InstallConsoleFrontEnd();  // UCI installs its own on "uci"

  // The bench's signature belongs to the code: it reads no configuration,
  // environment, book, personality or tablebase.
  if (argc > 1 && argv[1] && strcasecmp(argv[1], "bench") == 0) return BenchCommand();
  if (argc > 1 && argv[1] && strcasecmp(argv[1], "net") == 0) return NetCommand(argc - 1, argv + 1);
  if (WantsVersion(argc, argv)) {
    printf("Caldrix %s\n", VERSION);
    return 0;
  }

  // Configuration sources: file, then environment, then command line.
  GetConfigFile();
  GetEnvironmentVars();
  if (!ParseCommandLine(argc, argv)) return 0;
  CheckParams();

  printf("Welcome to Caldrix Version %s!\n\n", VERSION);

  const bool book_loaded = LoadOpeningBook();

  // The personality comes before the tables: some tables take its weights.
  const bool person_loaded = LoadPersonalityFile();
  SetupPrecalculatedData();
  Defaults();
  SettingsReport = std::string("settings: ") +
                   (ConfigSource.empty() ? "built-in (no Caldrix.cfg found)" : ConfigSource) +
                   "; personality: " + (person_loaded ? PERSON_FILE : "built-in defaults") +
                   "; book: " + (book_loaded ? BOOK_FILE : "none");

  // A run of the tuner or of a test suite fails, for a script to see, when
  // a file it was given cannot be read: it would run on other settings.
  const bool job = TuneArgs.pgn[0] || EPD_FILE[0] || SelfPlayArgs.out[0];
  if (job && ((BookNamed && !book_loaded) || (PersonNamed && !person_loaded))) {
    printf("Not run: %s could not be read.\n", BookNamed && !book_loaded ? BOOK_FILE : PERSON_FILE);
    return 1;
  }

  // A tuning run named on the command line replaces the whole session; it
  // needs no tablebases.
  if (TuneArgs.pgn[0]) return RunTuner(TuneArgs) ? 0 : 1;
  InitialiseTB();
  LoadSyzygyPath();
  // Quiet for "none": a session without a network file prints as before.
  LoadEvalFile();
  // A file's network has said so as it loaded; the personality's is named
  // here. Without either, start-up prints nothing more.
  const char *network = NetworkInForceName();
  if (NetworkActive) {
    if (!EvalFileInUse)
      printf("Evaluating with the %s (%d hidden units)\n", network, NetworkActive->hidden);
    SettingsReport += std::string("; network: ") + network;
  }
  if (!StartupNote.empty()) SettingsReport += "; " + StartupNote;

  // Self-play named on the command line replaces the whole session; both
  // sides are the shipped engine unless a personality file was named.
  if (SelfPlayArgs.out[0]) {
    if (!PersonNamed) LoadShippedPersonality();
    // The capture values follow the personality; the hash numbers stay the
    // ones start-up drew.
    srand(1);
    SetupPrecalculatedData();
    return RunSelfPlay(SelfPlayArgs) ? 0 : 1;
  }

  // A test suite named on the command line replaces the whole session.
  if (EPD_FILE[0]) return RunTestSuite(EPD_FILE, testtime) ? 0 : 1;

  PrintBoard(Current_Board);
  Prompt();
  MainLoop();

  FreeHash();
  return 0;
}

void Defaults() {
  SetBoard(&Current_Board, START_FEN);
  printf("\n\n");
  Params.movetime = 10.0f;
  Params.depth = 5;
  Params.otime = 30000;
  Params.mytime = 30000;
  Params.test = 0;
  Params.moves = 0;
  Params.inc = 0.0f;
  automoves = 0;
  srand(static_cast<unsigned>(time(nullptr)));
}

void CheckParams() {
  StartupNote = SetThreads(Threads);
  if (!StartupNote.empty()) printf("%s\n", StartupNote.c_str());
  if (Params.hash < 0) Params.hash = 0;
  if (Params.hash > 20) Params.hash = 20;
  if (Params.wskill > 10) Params.wskill = 10;
  if (Params.wskill <= 0) Params.wskill = 1;
  if (Params.bskill > 10) Params.bskill = 10;
  if (Params.bskill <= 0) Params.bskill = 1;
}

void Prompt() {
  const Board *b = &Current_Board;
  printf("[%d]", mvno / 2 + 1);
  printf(b->side == WHITE ? "W" : "B");
  const int checker = InCheck(&Current_Board, b->side);
  if (checker) {
    printf(InCM(&Current_Board, checker) ? "#" : "+");
  } else {
    printf(" ");
  }
  printf("> ");
}

namespace {

// Whether the engine thinks on the opponent's time after its own move: in
// an XBoard game (not UCI's) under HARD, outside analysis, while it plays
// the side that just moved and not the other. The game's part of the
// answer is PonderOnOpponentsTime's.
bool MayPonderHere() {
  if (!XBoard || UCI || !Ponder || AnalyseMode || !ComputerGO) return false;
  const int side = Current_Board.side;
  return Computer[side] == 0 && Computer[1 - side] == 1;
}

}  // namespace

// Runs until a command asks to quit or the input ends (taken as QUIT).
// The state s is ParseInput's code: -1 quit, 0 read a line, 1 search now,
// 2 a move was made, 3 automatic play.
int MainLoop() {
  char line[LINE_SIZE];
  int s = 0;
  bool first = true;
  bool moved = false;  // the engine has just played a move in an XBoard game
  while (s != -1) {
    // Read and act on one line when nothing is pending. A run whose first
    // command is "uci" speaks UCI from then on, through its own reader.
    // After its own move under HARD the engine thinks on until the line comes.
    if (s == 0) {
      const int before = mvno;
      const int pondered = moved && MayPonderHere() ? PonderOnOpponentsTime(line, sizeof line) : PONDERED_NOT;
      moved = false;
      if (pondered == PONDERED_EOF) break;
      if (pondered == PONDERED_MOVED || pondered == PONDERED_NO_MOVE) {
        if (mvno >= MAX_GAME - 1) ComputerGO = 0;
        moved = pondered == PONDERED_MOVED && mvno == before + 2;
        s = QuitRequested ? -1 : 2;
      } else {
        const int got = pondered == PONDERED_NOT ? ReadTypedLine(stdin, line, sizeof line) : TYPED_LINE;
        if (got == TYPED_END) break;
        Requested = ReadClock();  // a search this line asks for is on the clock from now
        if (got == TYPED_LINE && first && IsUciCommand(line)) {
          UciBench = BenchInSession;
          return UciLoop();
        }
        first = false;
        if (got == TYPED_TOO_LONG) {
          RefuseLongLine();
          s = 0;
        } else {
          s = ParseInput(line);
        }
      }
    }

    // Search now. A console search only reports its move, so it must not be
    // started again on the same position by itself; nor may a search whose
    // move a full game record could not take.
    if (s == 1) {
      const int before = mvno;
      if (Comp() == NO_MOVE || !XBoard || mvno >= MAX_GAME - 1) ComputerGO = 0;
      moved = XBoard && mvno == before + 1;
      s = 2;
      // QUIT typed during analysis ends the program once the search returned.
      if (QuitRequested) s = -1;
    }

    // Automatic play: one ply per pass until the count runs out or the game ends.
    if (s == 3) {
      AutoMove = 1;
      Comp();
      AutoMove = 0;
      if (CheckForDraw() > 0) {
        s = 0;
      } else if (--automoves <= 0) {
        s = 0;
      }
      if (QuitRequested) s = -1;  // the input ended during the search
    }

    // A move was made: look for the end of the game.
    if (s == 2) {
      CheckForDraw();
      s = 0;
    }

    if (s != -1 && s != 3 && !XBoard) Prompt();

    if (s != -1 && s != 3 && Computer[Current_Board.side] == 1 && ComputerGO == 1) {
      if (!XBoard) printf("\n");
      s = 1;
    }
#ifdef DEBUG
    VerifyGame("a pass of the main loop");
#endif
  }
  return 0;
}
