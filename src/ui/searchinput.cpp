// What a console or XBoard line typed during a search asks for: the lines
// that stop it, those analysis answers or carries out, and the lines that
// hit or stop a ponder search.
#include "ui/searchinput.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "board/board.h"
#include "front/modes.h"
#include "moves/moveparse.h"
#include "moves/moves.h"
#include "search/input.h"
#include "search/root.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/time.h"
#include "search/worker.h"
#include "ui/parser.h"
#include "ui/proto2.h"
#include "util/text.h"

// ---------------------------------------------------------------- globals

namespace {

// The root driver's worker: what this front end reads of the search.
RootState &Root = MainWorker.Root;

// The numbers of the pings waiting for the engine's move, oldest first.
char KeptPings[MAX_KEPT_PINGS][INPUT_LINE];
int NKeptPings = 0;

}  // namespace

// ---------------------------------------------------------------- helpers

namespace {

// Case-insensitive test whether `line` begins with `prefix`.
bool BeginsWith(const char *line, const char *prefix) {
  for (; *prefix; ++line, ++prefix) {
    if (toupper(static_cast<unsigned char>(*line)) != *prefix) return false;
  }
  return true;
}

int FirstWord(const char *line, char *word, int size) { return WordAt(line, 0, word, size); }

void UpperCase(char *word) {
  for (; *word; ++word) *word = static_cast<char>(toupper(static_cast<unsigned char>(*word)));
}

// One-word commands of the dispatcher that must never be taken for a move.
constexpr const char *ONE_WORD_COMMANDS[] = {
    "QUIT", "EXIT", "RESIGN", "Q", "BOARD", "B", "DFEN", "FEN", "COMP", "HELP",
    "BOOK", "BK", "TABLEBASES", "TB", "STUDY", "SAVEBOOK", "TEST", "GO", "XBOARD",
    "EVAL", "ANALYSE", "ANALY", "REDO", "FORWARD", "R", "POST", "NOPOST", "WHITE",
    "BLACK", "FORCE", "STOP", "COFF", "HINT", "ANALYZE", "EASY", "HARD", "SKILL"};

// The commands that change the position being analysed.
constexpr const char *POSITION_COMMANDS[] = {"UNDO", "RETAKE", "BACK", "U", "NEW", "RESET",
                                             "EDIT"};

bool InList(const char *word, const char *const *list, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (strcmp(word, list[i]) == 0) return true;
  }
  return false;
}

// Whether the line is "ping N".
bool IsPing(const char *line) {
  char word[INPUT_LINE];
  if (WordAt(line, 0, word, sizeof word) < 2) return false;
  UpperCase(word);
  return strcmp(word, "PING") == 0;
}

// A pong tells the front end that everything sent before the ping is done,
// the running search included, so it waits for the move. The front end
// drops moves that arrive before the pong it waits for.
void KeepPing(const char *line) {
  // Only the newest ping matters to the front end once the list is full.
  if (NKeptPings == MAX_KEPT_PINGS) NKeptPings--;
  WordAt(line, 1, KeptPings[NKeptPings], INPUT_LINE);
  NKeptPings++;
}

// The front end in a game wants no move once it sent FORCE or QUIT. The
// console, automatic play and test suites keep the move of a stopped search.
bool FrontEndWantsNoMove() { return XBoard && !AutoMove && !Params.test; }

// The input has ended: no one is left to stop the search or to read a
// later move. Analysis, which has no end of its own, ends the program at
// once; a search with a move to make stops now, makes it, and the program
// ends after it. A test suite is a batch run that needs no input (its
// standard input may well be empty): its searches keep their time.
int InputEnded() {
  if (Params.test) return 0;
  QuitRequested = 1;
  if (AnalyseMode) {
    PendingRequest = REQUEST_QUIT;
    PendingLine[0] = 0;
  }
  return 1;
}

}  // namespace

// ---------------------------------------------------------------- polling

int ConsoleSearchInput() {
  if (!Bioskey() || !Bioskey()) return 0;
  char line[INPUT_LINE];
  const int got = ReadTypedLine(stdin, line, sizeof line);
  if (got == TYPED_TOO_LONG) {
    RefuseLongLine();
    return 0;
  }
  if (PonderState == PONDER_ON) {
    if (got == TYPED_END) {
      StopPondering(nullptr);
      return 1;
    }
    return PonderLine(line);
  }
  if (got == TYPED_END) return InputEnded();

  // Analysis keeps in step with the front end: what changes the position
  // stops the search and is carried out once it has returned.
  if (AnalyseMode) {
    const int request = AnalysisRequest(line, Root.RootBoard);
    switch (request) {
      case REQUEST_PROGRESS:
        PrintProgress(ElapsedSeconds(), Root.TopPlyNMoves - Root.TopPlyMoveno - 1);
        return 0;
      case REQUEST_PING:
        AnswerPing(line);
        return 0;
      case REQUEST_COMMAND:
      case REQUEST_LEAVE:
      case REQUEST_QUIT:
        PendingRequest = request;
        snprintf(PendingLine, sizeof PendingLine, "%s", line);
        return 1;
      default:
        return 0;
    }
  }

  if (IsPing(line)) {
    KeepPing(line);
    return 0;
  }

  char word[INPUT_LINE];
  const int n = FirstWord(line, word, sizeof word);
  UpperCase(word);
  if (n == 1 && strcmp(word, "?") == 0) return 1;  // move now
  const bool force = strcmp(word, "FORCE") == 0, quit = strcmp(word, "QUIT") == 0;
  if (n == 1 && (force || quit) && FrontEndWantsNoMove()) {
    PendingRequest = quit ? REQUEST_QUIT : REQUEST_LEAVE;
    return 1;
  }

  if (BeginsWith(line, "Q") || BeginsWith(line, "FORCE") || BeginsWith(line, "EXIT")) return 1;
  return 0;
}

// ---------------------------------------------------------------- analysis

int AnalysisRequest(const char *line, const Board &position) {
  char word[INPUT_LINE];
  const int n = FirstWord(line, word, sizeof word);
  if (n == 0) return REQUEST_NONE;

  char upper[INPUT_LINE];
  snprintf(upper, sizeof upper, "%s", word);
  UpperCase(upper);

  if (n == 1 && strcmp(upper, "QUIT") == 0) return REQUEST_QUIT;
  if (BeginsWith(line, "Q") || BeginsWith(line, "FORCE") || BeginsWith(line, "EXIT"))
    return REQUEST_LEAVE;
  if (line[0] == '.') return REQUEST_PROGRESS;
  if (IsPing(line)) return REQUEST_PING;
  if (n == 1 && InList(upper, POSITION_COMMANDS, std::size(POSITION_COMMANDS)))
    return REQUEST_COMMAND;
  if (n >= 2 && (strcmp(upper, "SETBOARD") == 0 || strcmp(upper, "SET") == 0))
    return REQUEST_COMMAND;
  // An option (the number of lines), the threads or the table size take
  // effect in the analysis that follows.
  if (n >= 2 && (strcmp(upper, "OPTION") == 0 || strcmp(upper, "CORES") == 0 ||
                 strcmp(upper, "MEMORY") == 0))
    return REQUEST_COMMAND;
  if (n == 1 && InList(upper, ONE_WORD_COMMANDS, std::size(ONE_WORD_COMMANDS)))
    return REQUEST_NONE;
  if (ParseMove(word, position, 0, MoveReading()) != NO_MOVE) return REQUEST_COMMAND;
  return REQUEST_NONE;
}

void PrintProgress(float seconds, int movesleft) {
  printf("stat01: %.0f %.0f %d %d %d\n", seconds * 100.0f,
         static_cast<double>(SearchNodes()), Root.GlobalDepth, movesleft, Root.TopPlyNMoves);
}

// ---------------------------------------------------------------- pondering

namespace {

bool SameBoard(const Board &a, const Board &b) {
  return memcmp(a.Squares, b.Squares, sizeof a.Squares) == 0 && a.side == b.side &&
         a.castle == b.castle && a.ep == b.ep;
}

// Whether the one-word line `word` is the move the ponder search assumed:
// read as the main loop would read it in the position before that move, it
// leads to the root of the ponder search. Commands and castling words are
// never taken for the move here; they go the long way.
bool IsExpectedMove(const char *word) {
  char upper[INPUT_LINE];
  snprintf(upper, sizeof upper, "%s", word);
  UpperCase(upper);
  if (InList(upper, ONE_WORD_COMMANDS, std::size(ONE_WORD_COMMANDS)) ||
      InList(upper, POSITION_COMMANDS, std::size(POSITION_COMMANDS)) || upper[0] == 'O' ||
      upper[0] == '0' || strcmp(upper, "?") == 0)
    return false;
  const MOVE m = ParseMove(word, PonderFrom, 0, MoveReading());
  if (m == NO_MOVE || !IsLegalMove(&PonderFrom, m)) return false;
  Board after = PonderFrom;
  DoMove(&after, m);
  return SameBoard(after, Root.RootBoard);
}

// From now on the search is the engine's search of its move, with the
// budget of any other search from the clocks that came with the move. The
// time spent so far was the opponent's: it counts in the budget, so after a
// long ponder the move comes at once, but not on the engine's clock. Under
// an exact time per move the move gets its whole time.
void PonderHit() {
  PonderState = PONDER_HIT;
  if (ExactMoveTime) {
    // A time per move is the move's own: it starts when the move arrives.
    Gift = ElapsedSeconds();
  } else {
    OffClock = ElapsedSeconds();
    GetTimeLimit();
  }
  MaxTime = Params.movetime;
}

}  // namespace

int PonderLine(const char *line) {
  char word[INPUT_LINE];
  const int n = FirstWord(line, word, sizeof word);
  UpperCase(word);
  if (n >= 2 && strcmp(word, "PING") == 0) {
    AnswerPing(line);  // nothing the front end sent waits for the ponder search
    return 0;
  }
  if (n == 2 && (strcmp(word, "TIME") == 0 || strcmp(word, "OTIM") == 0)) {
    ParseInput(line);  // the clocks only matter once the move arrives
    return 0;
  }
  if (n == 1 && strcmp(word, "?") == 0) return 0;  // not the engine's move
  if (n == 1) {
    FirstWord(line, word, sizeof word);
    if (IsExpectedMove(word)) {
      PonderHit();
      return 0;
    }
  }
  StopPondering(line);
  return 1;
}

void StopPondering(const char *line) {
  PonderState = PONDER_STOPPED;
  PendingRequest = REQUEST_PONDER_STOP;
  PonderEOF = line == nullptr;
  snprintf(PendingLine, sizeof PendingLine, "%s", line ? line : "");
  // The line is carried out once the ponder search has unwound; a search it
  // asks for is on the clock from now.
  Requested = ReadClock();
}

// ---------------------------------------------------------------- ping

void AnswerPing(const char *line) {
  char number[INPUT_LINE];
  WordAt(line, 1, number, sizeof number);
  printf("pong %s\n", number);
}

void AnswerKeptPings() {
  for (int i = 0; i < NKeptPings; i++) printf("pong %s\n", KeptPings[i]);
  NKeptPings = 0;
}

// ---------------------------------------------------------------- after a search

void WaitForPonderLine() {
  while (PonderState == PONDER_ON) {
    char line[INPUT_LINE];
    const int got = ReadTypedLine(stdin, line, sizeof line);
    if (got == TYPED_END) {
      StopPondering(nullptr);
      return;
    }
    if (got == TYPED_TOO_LONG) {
      RefuseLongLine();
    } else {
      PonderLine(line);
    }
  }
}

// A search that stopped by itself (a mate, one legal move, no move at all)
// waits for the next line here instead of handing back to the main loop,
// where EXIT would end the program.
int AnalysisNext() {
  int request = PendingRequest;
  char line[INPUT_LINE];
  snprintf(line, sizeof line, "%s", PendingLine);
  while (request == REQUEST_NONE || request == REQUEST_PROGRESS || request == REQUEST_PING) {
    const int got = ReadTypedLine(stdin, line, sizeof line);
    if (got == TYPED_END) {
      request = REQUEST_QUIT;  // the end of input ends the program
      break;
    }
    if (got == TYPED_TOO_LONG) {
      RefuseLongLine();
      continue;
    }
    request = AnalysisRequest(line, Current_Board);
    if (request == REQUEST_PROGRESS) PrintProgress(TimeTaken / 100.0f, 0);
    if (request == REQUEST_PING) AnswerPing(line);
  }

  // The analysis goes on after a command, whatever the command set.
  if (request == REQUEST_QUIT) QuitRequested = 1;
  if (request != REQUEST_COMMAND) {
    AnalyseMode = 0;
    return 0;
  }
  ParseInput(line);
  AnalyseMode = 1;
  return 1;
}
