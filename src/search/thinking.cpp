// Thinking lines, principal-variation walks and the search statistics.
#include "search/thinking.h"

#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "pers/pers.h"
#include "search/comp.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/time.h"
#include "tb/probe.h"
#include "uci/output.h"

// ---------------------------------------------------------------- constants

namespace {

constexpr int QUIET_START_CENTIS = 39;  // no line in the first 0.4 s of a console search
constexpr int REP_DISTANCE = 4;         // the nearest earlier position that can repeat
constexpr int WON_SCORE = 9999;         // beyond: a decided (tablebase or material) win

}  // namespace

// ---------------------------------------------------------------- globals

char PV_text[PV_TEXT_SIZE];
MOVE LastBest = NO_MOVE;
int TimeToSolution = 0;

// ---------------------------------------------------------------- helpers

namespace {

// The principal variation from `start`: each step is the table's move of the
// position reached, until a missing or move-less entry, a move that is not
// legal there, or a position repeating one of the walk (`onrep` is then
// called). `visit` gets each step's position and move; it returns false to
// end the walk. The walk remembers at most PV_MAX_KEYS positions.
template <typename Visit, typename OnRep>
void WalkPV(Board start, MOVE first, bool usefirst, Visit visit, OnRep onrep) {
  uint64_t keys[PV_MAX_KEYS];
  Board T = start;
  for (int i = 0; i < PV_MAX_KEYS; i++) {
    GenerateHashKey(&T);
    keys[i] = T.key;
    for (int j = i - REP_DISTANCE; j >= 0; j -= 2) {
      if (keys[j] == keys[i]) {
        onrep();
        return;
      }
    }
    const HashEntry *e = HashProbe(&T);
    if (!e || e->move == NO_MOVE) return;
    const MOVE m = (i == 0 && usefirst) ? first : e->move;
    if (m == NO_MOVE || !IsLegalMove(&T, m)) return;
    if (!visit(i, m)) return;
    DoMove(&T, m);
  }
}

// "e2e4", "e7e8q", "0-0 ", "0-0-0 " as the EPD log writes them.
void MoveText(MOVE m, char *out, size_t size) {
  if (IsCastle(m)) {
    snprintf(out, size, "%s", MoveTo(m) > MoveFrom(m) ? "0-0 " : "0-0-0 ");
    return;
  }
  static constexpr const char *PROMOTION[8] = {"", "q", "r", "n", "b", "", "", ""};
  const int from = MoveFrom(m);
  const int to = MoveTo(m);
  snprintf(out, size, "%c%d%c%d%s", 'a' + from % 8, 8 - from / 8, 'a' + to % 8, 8 - to / 8,
           PROMOTION[MovePromote(m)]);
}

}  // namespace

// ---------------------------------------------------------------- output

void Pad(long long n, int width) {
  char digits[32];
  const int len = snprintf(digits, sizeof digits, "%lld", n);
  for (int i = len; i <= width; i++) putchar(' ');
}

void PrintThinking(int score, Board *B) {
  const int t = ElapsedCentis();
  const double nodes = static_cast<double>(Nodecount + Qnodes);

  // Test suites time the last change of the root move, printed or not.
  if (Params.test) {
    GenerateHashKey(B);
    const HashEntry *e = HashProbe(B);
    if (e && e->move != NO_MOVE && e->move != LastBest) {
      TimeToSolution = t;
      LastBest = e->move;
    }
  }

  if (UCI) {
    PrintedPV = 1;
    UciThinking(score, B);
    return;
  }

  // A console search stays quiet in its first moments unless it found a mate.
  if (!XBoard && !PrintedPV && score <= MATE_BOUND && t <= QUIET_START_CENTIS &&
      t < 10 * Params.movetime)
    return;
  PrintedPV = 1;

  Pad(GlobalDepth, 2);
  printf("%d ", GlobalDepth);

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
    printf(score >= RootBeta ? "!" : score <= RootAlpha ? "?" : " ");
  }

  Pad(t, 6);
  printf("%d", t);
  Pad(static_cast<long long>(nodes), 10);
  printf("%.0f   ", nodes);
  PrintPV(B);
}

int PrincipalVariation(Board *B, MOVE *pv, int max) {
  int n = 0;
  WalkPV(
      *B, NO_MOVE, false,
      [&](int, MOVE m) {
        if (n >= max) return false;
        pv[n++] = m;
        return true;
      },
      [] {});
  return n;
}

void PrintPV(Board *B) {
  WalkPV(
      *B, NO_MOVE, false,
      [](int, MOVE m) {
        PrintMove(m, 1, stdout);
        return true;
      },
      [] { printf("&rep."); });
  printf("\n");
}

void WritePVToText(Board *B, MOVE first) {
  PV_text[0] = 0;
  size_t len = 0;
  // Appends whole pieces only; a walk too long for the buffer just ends.
  auto append = [&len](const char *piece) {
    const size_t n = strlen(piece);
    if (len + n >= PV_TEXT_SIZE) return false;
    memcpy(PV_text + len, piece, n + 1);
    len += n;
    return true;
  };
  WalkPV(
      *B, first, true,
      [&append](int i, MOVE m) {
        char text[16];
        MoveText(m, text, sizeof text);
        if (i > 0 && !append(" ")) return false;
        return append(text);
      },
      [&append] { append(" &rep."); });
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

  const double nodes = static_cast<double>(Nodecount + Qnodes);
  printf("Total Nodes Searched   : %.0f  (%.1f%% Qui)\n", nodes,
         nodes > 0 ? 100.0 * static_cast<double>(Qnodes) / nodes : 0.0);
  printf("Total Nodes Evaluated  : %.0f\n", static_cast<double>(Evalcount));

  printf("Cuts       : Delta ");
  Pad(DeltaCuts, 7);
  printf("%d  : SEE     ", DeltaCuts);
  Pad(SEECuts, 6);
  printf("%d  : Mate     ", SEECuts);
  // Mates are cut one ply early without being counted: the column reads 0.
  Pad(0, 5);
  printf("0\n");
  printf("           : Razor  ");
  Pad(RazorCuts, 6);
  printf("%d  : Eval    ", RazorCuts);
  Pad(EvalCuts, 6);
  printf("%d\n", EvalCuts);

  printf("Extensions : Check ");
  Pad(CheckExtensions, 7);
  printf("%d  : OneRep  ", CheckExtensions);
  Pad(OneReplyExtensions, 6);
  printf("%d  : CMThreat ", OneReplyExtensions);
  Pad(ThreatExtensions, 5);
  printf("%d\n           : Pawn  ", ThreatExtensions);
  Pad(PawnPushExtensions, 7);
  printf("%d  : Recap   ", PawnPushExtensions);
  Pad(RecapExtensions, 6);
  printf("%d  : RevCheck ", RecapExtensions);
  Pad(RevCheckExtensions, 5);
  printf("%d\n", RevCheckExtensions);

  printf("Hash Stores (Size) : %d  (%d)\n", HashEntries, NHash);
  if (!person.use_hash) HashHits = HashProbes = 0;
  printf("Hash Probes (Hits) : %d  (%d)\n", HashProbes, HashHits);
  printf("EGTB Probes (Hits) : %d  (%d)\n", TBProbes, TBHits);
  if (SortNodes > 0) {
    printf("Move Ordering      : %.1f%%\n", 100.0 * BestFirst / SortNodes);
  } else {
    printf("Move Ordering      : N/A\n");
  }
  printf("Best Move = ");
  PrintMove(best, 0, stdout);
  printf("\n");
}

// ---------------------------------------------------------------- reports

void ReportSearchStart() {
  if (UCI) return;
  printf("Current Position = %.2f\n", InitialScore / 100.0);
  if (!XBoard) printf("Number of Possible Moves = %d\n\n", TopPlyNMoves);
}

void ReportNoMove(int incheck) {
  if (UCI) {
    UciNoMove(incheck);
    return;
  }
  printf(incheck ? "You are in Checkmate!\n" : "You are in Stalemate!\n");
}

void ReportBookMove(MOVE m, int percent) {
  if (UCI) {
    UciBookMove(m, percent);
    return;
  }
  if (XBoard) printf("move ");
  PrintMove(m, 1, stdout);
  printf("  <Book %d%%>\n", percent);
}

void ReportMissingRootEntry() {
  if (UCI) {
    UciString("no table entry for the root position");
    return;
  }
  printf("Could Not Find First Ply Hash Entry!\n");
}

void ReportStatistics(MOVE best) {
  if (!XBoard && !UCI) PrintInfo(best);
}
