// The EPD test runner. Each usable line of a suite is set up, searched for
// the chosen time and scored against its "bm" moves; the console gets a
// report per position and a summary, the optional log gets one EPD line per
// position, and the optional missed-positions file the lines not solved.
#include "epd/epd.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/record.h"
#include "front/modes.h"
#include "moves/moveparse.h"
#include "moves/moves.h"
#include "moves/position.h"
#include "search/comp.h"
#include "search/root.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/worker.h"
#include "tb/syzygy.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// The root driver's worker: what this unit reads of the search.
RootState &Root = MainWorker.Root;
SearchStats &Stats = MainWorker.Stats;

constexpr int MIN_LINE = 20;        // shorter lines cannot hold a test position
constexpr int MAX_TEST_TIME = 3600;
constexpr int ANSWER_MAX = NAME_SIZE - 1;

// An output file written under a temporary name and renamed into place
// only when every write succeeded, so that a failed run never destroys an
// earlier file of that name.
struct OutFile {
  std::string name;
  std::string tmp;
  FILE *f = nullptr;
  bool failed = false;
};

bool Open(OutFile &out, const std::string &name) {
  out.name = name;
  out.tmp = name + ".tmp";
  out.failed = false;
  out.f = fopen(out.tmp.c_str(), "w");
  return out.f != nullptr;
}

__attribute__((format(printf, 2, 3))) void Put(OutFile &out, const char *fmt, ...) {
  if (!out.f) return;
  va_list args;
  va_start(args, fmt);
  if (vfprintf(out.f, fmt, args) < 0) out.failed = true;
  va_end(args);
}

// Closes the file and moves it into place; a failure is reported with
// `message`, which holds one %s for the file name. false after a failure.
bool Finish(OutFile &out, const char *message) {
  if (!out.f) return true;
  if (fflush(out.f) != 0 || ferror(out.f)) out.failed = true;
  if (fclose(out.f) != 0) out.failed = true;
  out.f = nullptr;
  if (!out.failed && rename(out.tmp.c_str(), out.name.c_str()) != 0) out.failed = true;
  if (out.failed) {
    remove(out.tmp.c_str());
    printf(message, out.name.c_str());
  }
  return !out.failed;
}

// Drops a file whose run never started.
void Discard(OutFile &out) {
  if (!out.f) return;
  fclose(out.f);
  out.f = nullptr;
  remove(out.tmp.c_str());
}

std::string StripLineEnd(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// An answer to a question: one line without its line end, cut to a
// file-name setting's size. false when the input has ended.
bool ReadAnswer(FILE *in, std::string &answer) {
  std::string line;
  if (!ReadLine(in, line)) return false;
  answer = StripLineEnd(line).substr(0, ANSWER_MAX);
  return true;
}

// Asks for an output file; a name starting with '.' (or no answer) means none.
bool AskOutput(FILE *in, const char *question, const char *cant_open, OutFile &out) {
  printf("%s", question);
  std::string name;
  if (!ReadAnswer(in, name)) return false;
  if (name.empty() || name[0] != '.') {
    if (Open(out, name)) {
      printf("%s Opened OK!\n", name.c_str());
    } else {
      printf(cant_open, name.c_str());
    }
  }
  return true;
}

void CopyCut(char *dest, const std::string &src, size_t size) {
  const size_t n = src.size() < size - 1 ? src.size() : size - 1;
  memcpy(dest, src.data(), n);
  dest[n] = '\0';
}

// The start of operation `op` ("bm ", "id ") at or after `from`: it must
// begin the operation list or follow a blank or ';'.
size_t FindOperation(const std::string &s, const char *op, size_t from) {
  for (size_t p = s.find(op, from); p != std::string::npos; p = s.find(op, p + 1)) {
    if (p == from || s[p - 1] == ' ' || s[p - 1] == ';') return p;
  }
  return std::string::npos;
}

int BestCount(EpdBest best) {
  int n = 0;
  for (int i = 0; i < EPD_BEST_COUNT; i++)
    if (best[i][0]) n++;
  return n;
}

struct Tally {
  int positions = 0;
  int solved = 0;
  int skipped = 0;    // lines whose position the engine cannot play from
  long total_cs = 0;  // time to solution (or search time when missed), centiseconds
};

// Searches one position and reports, logs and counts the result.
void TestPosition(const std::string &raw, const char *position, EpdBest best, const char *id,
                  OutFile &log, OutFile &missed, Tally &tally) {
  SetBoard(&Current_Board, position);
  tally.positions++;

  printf("\n\nPosition %d - %s to play\n", tally.positions,
         Current_Board.side == WHITE ? "White" : "Black");
  for (int n = tally.positions; n >= 10; n /= 10) printf("-");
  printf("--------------------------\n");
  printf("ID = %s\nFEN = %s\n", id, position);
  PrintBoard(Current_Board);

  const Board tested = Current_Board;
  const MOVE move = Comp();
  // In XBoard or automove mode the search plays its move: the answer is
  // judged on the position it was found in.
  if (mvno != 0) {
    Current_Board = tested;
    mvno = 0;
    MoveHistory[0] = NO_MOVE;
  }

  if (log.f) {
    Put(log, "%s acd %d; acn %.0f; acs %.2f; bm ", position, Root.GlobalDepth,
        static_cast<double>(Stats.Nodecount), TimeTaken / 100.0);
    bool first = true;
    for (int i = 0; i < EPD_BEST_COUNT; i++) {
      if (!best[i][0]) continue;
      Put(log, first ? "%s" : " %s", best[i]);
      first = false;
    }
    Put(log, "; ce %ld; id %s; pv %s", EpdScore(Root.PreviousScore), id, PV_text);
  }

  if (CorrectMove(move, best)) {
    printf(" ** Correct **\n");
    printf("Time To Solution = %.2f sec\n", Root.TimeToSolution / 100.0);
    Put(log, "; c0 \"Correct\"; c1 \"tts = %.2f\"", Root.TimeToSolution / 100.0);
    tally.solved++;
    tally.total_cs += Root.TimeToSolution;
  } else if (CMFound) {
    printf(" ** Alternative CM Found **\n");
    if (Root.TimeToSolution > 0)
      printf("Time To Solution = %.2f sec\n", Root.TimeToSolution / 100.0);
    else
      printf("Time To Solution < 0.01 sec\n");
    Put(log, "; c0 \"Alternative Mate\"; c1 \"tts = %.2f\"", Root.TimeToSolution / 100.0);
    tally.solved++;
    tally.total_cs += Root.TimeToSolution;
  } else {
    printf(" !! Incorrect !!\n");
    Put(log, "; c0 \"Incorrect\"");
    tally.total_cs += TimeTaken;
    Put(missed, "%s", raw.c_str());
    if (raw.empty() || raw.back() != '\n') Put(missed, "\n");
  }
  Put(log, "\n");
  printf("Correct So Far : %d/%d\n", tally.solved, tally.positions);
}

}  // namespace

bool RunTestSuite(const char *file, int seconds) { return RunTestSuiteFrom(file, seconds, stdin); }

bool RunTestSuiteFrom(const char *file, int seconds, FILE *answers) {
  // Every SetBoard below forgets the game: keep it to put it back.
  const Board saved_board = Current_Board;
  static GameRecord saved_game;
  saved_game = Game;

  // The suite.
  const bool ask = (file == nullptr || file[0] == '\0');
  std::string name;
  if (ask) {
    printf("Directory of EPD Files\n\n");
    fflush(stdout);
    const int listed = system("ls *.epd");
    (void)listed;
    printf("\nPlease Choose : ");
    if (!ReadAnswer(answers, name)) name.clear();
    if (name.find(".epd") == std::string::npos) name += ".epd";
  } else {
    name = file;
  }
  FILE *suite = OpenReportedFile(name.c_str(), EPD_FILE_MAX, "r");
  if (!suite) {
    printf("Can't Open File %s!\n", name.c_str());
    return false;
  }
  printf("%s Loaded OK!\n", name.c_str());

  // The output files, only when the run is interactive.
  OutFile log, missed;
  bool answered = true;
  if (ask) {
    answered = AskOutput(answers, "Output Log File ('.' for none) : ",
                         "Can't Open Output File %s!\n", log) &&
               AskOutput(answers, "Missed Positions File ('.' for none) : ",
                         "Can't Open Missed Positions File %s!\n", missed);
  }

  // The time per position.
  long secs = seconds;
  while (answered && secs == 0) {
    printf("Set Time Limit [1-%ds] : ", MAX_TEST_TIME);
    std::string text;
    if (!ReadAnswer(answers, text)) {
      answered = false;
      break;
    }
    const long t = ReadNumber(text.substr(0, 9).c_str());
    if (t >= 1 && t <= MAX_TEST_TIME) secs = t;
  }
  if (!answered) {
    // The input ended before the questions were answered.
    printf("\n");
    fclose(suite);
    Discard(log);
    Discard(missed);
    return false;
  }

  Params.depth = 1;
  Params.test = 1;
  Params.movetime = static_cast<float>(secs);

  Tally tally;
  std::string raw;
  long long line = 0;
  while (ReadLine(suite, raw)) {
    ++line;
    char position[EPD_POS_SIZE];
    EpdBest best;
    char id[EPD_ID_SIZE];
    if (!ParseEPD(raw.c_str(), position, best, id)) continue;
    // A position the engine cannot play from (no king, a pawn on its first
    // rank, ...) would be searched as nonsense: it is named and left out.
    if (const std::string why = PositionTextFault(position); !why.empty()) {
      printf("\n\nLine %lld skipped: %s\nFEN = %s\n", line, why.c_str(), position);
      tally.skipped++;
      continue;
    }
    TestPosition(raw, position, best, id, log, missed, tally);
  }
  fclose(suite);
  bool written = Finish(missed, "Can't Write Missed Positions File %s!\n");

  const double average =
      tally.positions ? tally.total_cs / (tally.positions * 100.0) : 0.0;
  printf("\n\nTest Completed.\nResults;\n");
  printf("Correct : %d/%d\n", tally.solved, tally.positions);
  if (tally.skipped) printf("Skipped : %d (no position to play from)\n", tally.skipped);
  printf("Average Time To Solution = %.2f sec\n", average);
  Put(log, "Test Summary;\n");
  Put(log, "Correct : %d/%d\n", tally.solved, tally.positions);
  if (tally.skipped) Put(log, "Skipped : %d (no position to play from)\n", tally.skipped);
  Put(log, "Average Time To Solution = %.2f sec\n", average);
  Put(log, "---END LOG---\n");
  written = Finish(log, "Can't Write Output File %s!\n") && written;

  Current_Board = saved_board;
  Game = saved_game;
  Params.test = 0;
  return written;
}

int ParseEPD(const char *line, char *position, EpdBest best, char *id) {
  position[0] = '\0';
  id[0] = '\0';
  for (int i = 0; i < EPD_BEST_COUNT; i++) best[i][0] = '\0';

  const std::string s = StripLineEnd(line);
  if (s.size() < MIN_LINE) return 0;

  // Four fields, each ended by one blank.
  size_t start = 0;
  while (start < s.size() && !isalnum(static_cast<unsigned char>(s[start]))) start++;
  size_t end = start;
  for (int blanks = 0; blanks < 4; end++) {
    if (end >= s.size()) return 0;
    if (s[end] == ' ') blanks++;
  }
  CopyCut(position, s.substr(start, end - start), EPD_POS_SIZE);

  const size_t bm = FindOperation(s, "bm ", end);
  if (bm == std::string::npos) return 0;
  int n = 0;
  size_t p = bm + 3;
  while (p < s.size() && s[p] != ';' && n < EPD_BEST_COUNT) {
    const size_t q = s.find_first_of(" ;", p);
    const size_t stop = (q == std::string::npos) ? s.size() : q;
    if (stop > p) CopyCut(best[n++], s.substr(p, stop - p), EPD_BEST_SIZE);
    p = (stop < s.size() && s[stop] == ' ') ? stop + 1 : stop;
  }

  const size_t at = FindOperation(s, "id ", end);
  if (at != std::string::npos) {
    const size_t from = at + 3;
    const size_t semi = s.find(';', from);
    CopyCut(id, s.substr(from, semi == std::string::npos ? std::string::npos : semi - from),
            EPD_ID_SIZE);
  }
  return 1;
}

int CorrectMove(MOVE move, EpdBest best) {
  printf("--Answer%s: ", BestCount(best) > 1 ? "s" : "");
  for (int i = 0; i < EPD_BEST_COUNT; i++)
    if (best[i][0]) printf("%s ", best[i]);
  printf("  ");
  for (int i = 0; i < EPD_BEST_COUNT; i++)
    if (best[i][0] && SameMove(move, best[i])) return 1;
  return 0;
}

int SameMove(MOVE move, const char *text) {
  const size_t len = strlen(text);
  if (move < 0 || len < 2 || len > 7) return 0;
  char up[8];
  for (size_t i = 0; i <= len; i++)
    up[i] = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));

  if (IsCastle(move)) {
    const bool queen_side = MoveTo(move) < MoveFrom(move);
    if (strcmp(up, queen_side ? "O-O-O" : "O-O") == 0) return 1;
  }
  MOVE m = ParseMove(text, Current_Board, 0, MoveReading());
  if (m == NO_MOVE) {
    // Suites write their moves in SAN, where the case of a leading b tells
    // the b-pawn from the bishop: read that way when the plain reading
    // found the text ambiguous.
    m = ParseMove(text, Current_Board, 0, MoveReading() | READ_PGN);
  }
  return m == move;
}

long EpdScore(int score) {
  if (IsSyzygyScore(score)) return SyzygyShownScore(score);
  if (score > MATE_BOUND) return static_cast<long>(score) - EPD_MATE_SHIFT;
  if (score < -MATE_BOUND) return static_cast<long>(score) + EPD_MATE_SHIFT;
  return score;
}
