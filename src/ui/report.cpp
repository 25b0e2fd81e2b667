// The console and XBoard front end's view of a search.
#include "ui/report.h"

#include <algorithm>
#include <cstdio>

#include "board/board.h"
#include "eval/eval.h"
#include "front/modes.h"
#include "moves/perft.h"
#include "pers/pers.h"
#include "search/draw.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/time.h"
#include "search/worker.h"
#include "tb/probe.h"
#include "tb/syzygy.h"
#include "ui/proto2.h"
#include "ui/searchinput.h"

// ---------------------------------------------------------------- constants

namespace {

// The root driver's worker: what this front end reads of the search.
RootState &Root = MainWorker.Root;
SearchStats &Stats = MainWorker.Stats;

constexpr int QUIET_START_CENTIS = 39;  // no line in the first 0.4 s of a console search
constexpr int WON_SCORE = 9999;         // beyond: a decided (tablebase or material) win
// XBoard reads a score of 100000 + N as "mate in N moves" and -100000 - N as
// "mated in N moves".
constexpr int XBOARD_MATE = 100000;
constexpr int LINE_TEXT_SIZE = 4096;    // a thinking line of 200 moves fits

// Standard output is unbuffered: a line is built here and written with one
// call, where a write per field or per blank would cost a system call each.
char LineText[LINE_TEXT_SIZE];
FILE *LineFile = nullptr;

// The line being built (standard output itself if no buffer could be had).
FILE *Line() {
  if (!LineFile) LineFile = fmemopen(LineText, sizeof LineText, "w");
  return LineFile ? LineFile : stdout;
}

// Writes what the line holds and starts the next one.
void EndLine() {
  if (!LineFile) return;
  fflush(LineFile);
  const long n = ftell(LineFile);
  if (n > 0) fwrite(LineText, 1, static_cast<size_t>(n), stdout);
  rewind(LineFile);
}

// The blanks of Pad, written to `out`.
void PadTo(FILE *out, long long n, int width) {
  char digits[32];
  const int len = snprintf(digits, sizeof digits, "%lld", n);
  if (len <= width) fprintf(out, "%*s", width + 1 - len, "");
}

// The score XBoard shows for `score`: a mate as a number of moves under
// protocol 2; protocol 1 keeps the search's own number. A table result
// shows in centipawns under both, in the band below the mates that GUIs
// read as a table win or loss; under protocol 2 a win the evaluation
// decided reads just below it (ShownScore).
int XBoardScore(int score) {
  if (!Protocol2()) return IsSyzygyScore(score) ? SyzygyShownScore(score) : score;
  if (score > MATE_BOUND) return XBOARD_MATE + (INFINITY_SCORE - score + 1) / 2;
  if (score < -MATE_BOUND) return -XBOARD_MATE - (INFINITY_SCORE + score) / 2;
  return ShownScore(score);
}

}  // namespace

// ---------------------------------------------------------------- output

void Pad(long long n, int width) { PadTo(stdout, n, width); }

void ConsoleThinking(int score, Board *B) {
  const int t = ElapsedCentis();

  // A console search stays quiet in its first moments unless it found a mate.
  if (!XBoard && !Root.PrintedPV && score <= MATE_BOUND && t <= QUIET_START_CENTIS &&
      t < 10 * Params.movetime)
    return;
  Root.PrintedPV = 1;

  FILE *out = Line();
  const char mark = PrintColumns(out, Root.GlobalDepth, score);
  WritePV(out, B, mark);
  EndLine();
}

char PrintColumns(FILE *out, int depth, int score) {
  const int t = ElapsedCentis();
  const double nodes = static_cast<double>(SearchNodes());
  char mark = 0;
  PadTo(out, depth, 2);
  fprintf(out, "%d ", depth);

  if (!XBoard && score > MATE_BOUND) {
    const int m = INFINITY_SCORE - score;
    if (m <= 9) fprintf(out, " ");
    fprintf(out, "Mate%d ", m);
  } else if (!XBoard && score < -MATE_BOUND) {
    const int m = INFINITY_SCORE + score;
    if (m <= 9) fprintf(out, " ");
    fprintf(out, "Lost%d ", m);
  } else if (!XBoard && score > WON_SCORE) {
    fprintf(out, "   Won ");
  } else if (!XBoard && score <= -WON_SCORE - 1) {
    fprintf(out, "  Lost ");
  } else {
    const int shown = XBoard ? XBoardScore(score) : score;
    PadTo(out, shown, 5);
    fprintf(out, "%d", shown);
    mark = score >= Root.RootBeta ? '!' : score <= Root.RootAlpha ? '?' : 0;
    // Protocol 2 reads a bound from the last character of the variation
    // and drops a line whose score is not a plain number.
    fputc(mark && !Protocol2() ? mark : ' ', out);
    if (!Protocol2()) mark = 0;
  }

  PadTo(out, t, 6);
  fprintf(out, "%d", t);
  PadTo(out, static_cast<long long>(nodes), 10);
  fprintf(out, "%.0f   ", nodes);
  return mark;
}

void WriteMoves(FILE *out, const MOVE *pv, int n, bool repeated, char mark) {
  // A mark takes the place of the blank after the last move.
  for (int i = 0; i < n; i++) PrintMove(pv[i], !mark || repeated || i + 1 < n, out);
  if (repeated) fprintf(out, "&rep.");
  if (mark) fputc(mark, out);
  fprintf(out, "\n");
}

void WritePV(FILE *out, Board *B, char mark) {
  MOVE pv[PV_MAX_KEYS];
  bool repeated = false;
  const int n = PrincipalVariation(B, pv, PV_MAX_KEYS, &repeated);
  WriteMoves(out, pv, n, repeated, mark);
}

void PrintPV(Board *B) {
  WritePV(Line(), B, 0);
  EndLine();
}

void PrintInfo(MOVE best) {
  FILE *out = Line();
  const float t = ElapsedSeconds();
  const int s = static_cast<int>(t);
  if (s > 999) {
    fprintf(out, "\nTime Taken : %d Seconds\n", s);
  } else if (s > 99) {
    fprintf(out, "\nSearch Time : %.1f Seconds\n", t);
  } else {
    fprintf(out, "\nSearch Time : %.2f Seconds\n", t);
  }

  // Every thread's nodes; the share of quiescence nodes is the main thread's.
  const double nodes = static_cast<double>(SearchNodes());
  const double own = static_cast<double>(Stats.Nodecount + Stats.Qnodes);
  fprintf(out, "Total Nodes Searched   : %.0f  (%.1f%% Qui)\n", nodes,
          own > 0 ? 100.0 * static_cast<double>(Stats.Qnodes) / own : 0.0);
  fprintf(out, "Total Nodes Evaluated  : %.0f\n", static_cast<double>(Stats.Evalcount));

  fprintf(out, "Cuts       : Delta ");
  PadTo(out, Stats.DeltaCuts, 7);
  fprintf(out, "%d  : SEE     ", Stats.DeltaCuts);
  PadTo(out, Stats.SEECuts, 6);
  fprintf(out, "%d  : Mate     ", Stats.SEECuts);
  // Mates are cut one ply early without being counted: the column reads 0.
  PadTo(out, 0, 5);
  fprintf(out, "0\n");
  fprintf(out, "           : Razor  ");
  PadTo(out, Stats.RazorCuts, 6);
  fprintf(out, "%d  : Eval    ", Stats.RazorCuts);
  PadTo(out, Stats.EvalCuts, 6);
  fprintf(out, "%d\n", Stats.EvalCuts);

  fprintf(out, "Extensions : Check ");
  PadTo(out, Stats.CheckExtensions, 7);
  fprintf(out, "%d  : OneRep  ", Stats.CheckExtensions);
  PadTo(out, Stats.OneReplyExtensions, 6);
  fprintf(out, "%d  : CMThreat ", Stats.OneReplyExtensions);
  PadTo(out, Stats.ThreatExtensions, 5);
  fprintf(out, "%d\n           : Pawn  ", Stats.ThreatExtensions);
  PadTo(out, Stats.PawnPushExtensions, 7);
  fprintf(out, "%d  : Recap   ", Stats.PawnPushExtensions);
  PadTo(out, Stats.RecapExtensions, 6);
  fprintf(out, "%d  : RevCheck ", Stats.RecapExtensions);
  PadTo(out, Stats.RevCheckExtensions, 5);
  fprintf(out, "%d\n", Stats.RevCheckExtensions);

  fprintf(out, "Hash Stores (Size) : %d  (%lld)\n", Stats.HashEntries, static_cast<long long>(NHash));
  if (!person.use_hash) Stats.HashHits = Stats.HashProbes = 0;
  fprintf(out, "Hash Probes (Hits) : %d  (%d)\n", Stats.HashProbes, Stats.HashHits);
  fprintf(out, "EGTB Probes (Hits) : %d  (%d)\n", Stats.TBProbes, Stats.TBHits);
  if (Stats.SortNodes > 0) {
    fprintf(out, "Move Ordering      : %.1f%%\n", 100.0 * Stats.BestFirst / Stats.SortNodes);
  } else {
    fprintf(out, "Move Ordering      : N/A\n");
  }
  fprintf(out, "Best Move = ");
  PrintMove(best, 0, out);
  fprintf(out, "\n");
  EndLine();
}

// ---------------------------------------------------------------- game end

int CheckForDraw() {
  bool check = false;
  const int code = EndOfGame(&check, XBoard != 0);
  if (code == END_CHECKMATE || code == END_STALEMATE) {
    Result(code);
    return code;
  }
  if (check) Result(END_CHECK);
  if (code != 0) Result(code);
  return code;
}

void Result(int code) {
  if (!XBoard) {
    switch (code) {
      case END_REPETITION: printf("You May Claim Draw by Repetition!\n"); break;
      case END_FIFTY: printf("You May Claim Draw by the Fifty Move Rule!\n"); break;
      case END_MATERIAL: printf("You May Claim Draw by Lack of Force!\n"); break;
      case END_STALEMATE: printf("Draw by Stalemate!\n"); break;
      case END_CHECKMATE: printf("Checkmate!\n"); break;
      case END_CHECK: printf("Check!\n"); break;
      default: break;
    }
    return;
  }
  switch (code) {
    case END_REPETITION: printf("1/2-1/2 {Draw by Repetition}\n"); break;
    case END_FIFTY: printf("1/2-1/2 {Draw by Fifty Move Rule}\n"); break;
    case END_MATERIAL: printf("1/2-1/2 {Draw by Lack of Force}\n"); break;
    case END_STALEMATE: printf("1/2-1/2 {Stalemate}\n"); break;
    case END_CHECKMATE:
      printf(Current_Board.side == WHITE ? "0-1 {Black Mates}\n" : "1-0 {White Mates}\n");
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- reports

namespace {

// Protocol 2 defines no line for the position's evaluation.
void SearchStart() {
  if (Protocol2()) return;
  printf("Current Position = %.2f\n", Root.InitialScore / 100.0);
  if (!XBoard) printf("Number of Possible Moves = %d\n\n", Root.TopPlyNMoves);
}

void NoMove(int incheck) { PrintNote(incheck ? "You are in Checkmate!" : "You are in Stalemate!"); }

void BookMove(MOVE m, int percent) {
  FILE *out = Line();
  if (XBoard) fprintf(out, "move ");
  // Protocol 2 wants the move alone on its line; the book's share goes to
  // the front end's log.
  PrintMove(m, !Protocol2(), out);
  if (Protocol2()) fprintf(out, "\n# book move, %d%% of the games\n", percent);
  else fprintf(out, "  <Book %d%%>\n", percent);
  EndLine();
}

void NoRootEntry() { PrintNote("Could Not Find First Ply Hash Entry!"); }

void Statistics(MOVE best) {
  if (!XBoard) PrintInfo(best);
}

// The console has seen the move in the report already.
void Played(MOVE m) {
  if (!XBoard) return;
  FILE *out = Line();
  fprintf(out, "move ");
  PrintMove(m, 0, out);
  fprintf(out, "\n");
  EndLine();
}

// The game is given up: the engine stops playing on.
void Resign() {
  printf(XBoard ? "resign\n" : "I Resign!\n");
  ComputerGO = 0;
}

void NoRootMove(MOVE, int) {}

// The lines of an iteration of several, one thinking line each.
void ConsoleLines() {
  const int shown = std::min(MultiPV, NLines);
  for (int k = 0; k < shown; k++) {
    FILE *out = Line();
    const char mark = PrintColumns(out, Lines[k].depth, TableRootScore(MainWorker, Lines[k].score));
    WriteMoves(out, Lines[k].pv, Lines[k].npv, false, mark);
    EndLine();
  }
}

}  // namespace

void InstallConsoleFrontEnd() {
  Front = {.mode = FlagsMode,
           .search_start = SearchStart,
           .thinking = ConsoleThinking,
           .root_move = NoRootMove,
           .lines = ConsoleLines,
           .book_move = BookMove,
           .no_move = NoMove,
           .no_root_entry = NoRootEntry,
           .statistics = Statistics,
           .played = Played,
           .resign = Resign,
           .input = ConsoleSearchInput,
           .wait_ponder = WaitForPonderLine,
           .analysis_next = AnalysisNext,
           .search_end = AnswerKeptPings,
           .leave = StopPlaying};
}
