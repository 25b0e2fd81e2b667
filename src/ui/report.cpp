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
#include "ui/searchinput.h"

// ---------------------------------------------------------------- constants

namespace {

// The root driver's worker: what this front end reads of the search.
RootState &Root = MainWorker.Root;
SearchStats &Stats = MainWorker.Stats;

constexpr int QUIET_START_CENTIS = 39;  // no line in the first 0.4 s of a console search
constexpr int WON_SCORE = 9999;         // beyond: a decided (tablebase or material) win

}  // namespace

// ---------------------------------------------------------------- output

void Pad(long long n, int width) {
  char digits[32];
  const int len = snprintf(digits, sizeof digits, "%lld", n);
  for (int i = len; i <= width; i++) putchar(' ');
}

void ConsoleThinking(int score, Board *B) {
  const int t = ElapsedCentis();

  // A console search stays quiet in its first moments unless it found a mate.
  if (!XBoard && !Root.PrintedPV && score <= MATE_BOUND && t <= QUIET_START_CENTIS &&
      t < 10 * Params.movetime)
    return;
  Root.PrintedPV = 1;

  PrintColumns(Root.GlobalDepth, score);
  PrintPV(B);
}

void PrintColumns(int depth, int score) {
  const int t = ElapsedCentis();
  const double nodes = static_cast<double>(SearchNodes());
  Pad(depth, 2);
  printf("%d ", depth);

  if (!XBoard && score > MATE_BOUND) {
    const int m = INFINITY_SCORE - score;
    if (m <= 9) printf(" ");
    printf("Mate%d ", m);
  } else if (!XBoard && score < -MATE_BOUND) {
    const int m = INFINITY_SCORE + score;
    if (m <= 9) printf(" ");
    printf("Lost%d ", m);
  } else if (!XBoard && score > WON_SCORE) {
    printf("   Won ");
  } else if (!XBoard && score <= -WON_SCORE - 1) {
    printf("  Lost ");
  } else {
    Pad(score, 5);
    printf("%d", score);
    printf(score >= Root.RootBeta ? "!" : score <= Root.RootAlpha ? "?" : " ");
  }

  Pad(t, 6);
  printf("%d", t);
  Pad(static_cast<long long>(nodes), 10);
  printf("%.0f   ", nodes);
}

void PrintPV(Board *B) {
  MOVE pv[PV_MAX_KEYS];
  bool repeated = false;
  const int n = PrincipalVariation(B, pv, PV_MAX_KEYS, &repeated);
  for (int i = 0; i < n; i++) PrintMove(pv[i], 1, stdout);
  if (repeated) printf("&rep.");
  printf("\n");
}

void PrintInfo(MOVE best) {
  const float t = ElapsedSeconds();
  const int s = static_cast<int>(t);
  if (s > 999) {
    printf("\nTime Taken : %d Seconds\n", s);
  } else if (s > 99) {
    printf("\nSearch Time : %.1f Seconds\n", t);
  } else {
    printf("\nSearch Time : %.2f Seconds\n", t);
  }

  // Every thread's nodes; the share of quiescence nodes is the main thread's.
  const double nodes = static_cast<double>(SearchNodes());
  const double own = static_cast<double>(Stats.Nodecount + Stats.Qnodes);
  printf("Total Nodes Searched   : %.0f  (%.1f%% Qui)\n", nodes,
         own > 0 ? 100.0 * static_cast<double>(Stats.Qnodes) / own : 0.0);
  printf("Total Nodes Evaluated  : %.0f\n", static_cast<double>(Stats.Evalcount));

  printf("Cuts       : Delta ");
  Pad(Stats.DeltaCuts, 7);
  printf("%d  : SEE     ", Stats.DeltaCuts);
  Pad(Stats.SEECuts, 6);
  printf("%d  : Mate     ", Stats.SEECuts);
  // Mates are cut one ply early without being counted: the column reads 0.
  Pad(0, 5);
  printf("0\n");
  printf("           : Razor  ");
  Pad(Stats.RazorCuts, 6);
  printf("%d  : Eval    ", Stats.RazorCuts);
  Pad(Stats.EvalCuts, 6);
  printf("%d\n", Stats.EvalCuts);

  printf("Extensions : Check ");
  Pad(Stats.CheckExtensions, 7);
  printf("%d  : OneRep  ", Stats.CheckExtensions);
  Pad(Stats.OneReplyExtensions, 6);
  printf("%d  : CMThreat ", Stats.OneReplyExtensions);
  Pad(Stats.ThreatExtensions, 5);
  printf("%d\n           : Pawn  ", Stats.ThreatExtensions);
  Pad(Stats.PawnPushExtensions, 7);
  printf("%d  : Recap   ", Stats.PawnPushExtensions);
  Pad(Stats.RecapExtensions, 6);
  printf("%d  : RevCheck ", Stats.RecapExtensions);
  Pad(Stats.RevCheckExtensions, 5);
  printf("%d\n", Stats.RevCheckExtensions);

  printf("Hash Stores (Size) : %d  (%d)\n", Stats.HashEntries, NHash);
  if (!person.use_hash) Stats.HashHits = Stats.HashProbes = 0;
  printf("Hash Probes (Hits) : %d  (%d)\n", Stats.HashProbes, Stats.HashHits);
  printf("EGTB Probes (Hits) : %d  (%d)\n", Stats.TBProbes, Stats.TBHits);
  if (Stats.SortNodes > 0) {
    printf("Move Ordering      : %.1f%%\n", 100.0 * Stats.BestFirst / Stats.SortNodes);
  } else {
    printf("Move Ordering      : N/A\n");
  }
  printf("Best Move = ");
  PrintMove(best, 0, stdout);
  printf("\n");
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

void SearchStart() {
  printf("Current Position = %.2f\n", Root.InitialScore / 100.0);
  if (!XBoard) printf("Number of Possible Moves = %d\n\n", Root.TopPlyNMoves);
}

void NoMove(int incheck) {
  printf(incheck ? "You are in Checkmate!\n" : "You are in Stalemate!\n");
}

void BookMove(MOVE m, int percent) {
  if (XBoard) printf("move ");
  PrintMove(m, 1, stdout);
  printf("  <Book %d%%>\n", percent);
}

void NoRootEntry() { printf("Could Not Find First Ply Hash Entry!\n"); }

void Statistics(MOVE best) {
  if (!XBoard) PrintInfo(best);
}

// The console has seen the move in the report already.
void Played(MOVE m) {
  if (!XBoard) return;
  printf("move ");
  PrintMove(m, 0, stdout);
  printf("\n");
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
    PrintColumns(Lines[k].depth, Lines[k].score);
    for (int i = 0; i < Lines[k].npv; i++) PrintMove(Lines[k].pv[i], 1, stdout);
    printf("\n");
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
