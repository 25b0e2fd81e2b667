// Principal-variation walks, and the root lines handed to the front end.
#include "search/thinking.h"

#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "moves/moves.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/time.h"
#include "search/worker.h"
#include "tb/syzygy.h"

// ---------------------------------------------------------------- constants

namespace {

constexpr int REP_DISTANCE = 4;  // the nearest earlier position that can repeat

}  // namespace

// ---------------------------------------------------------------- globals

char PV_text[PV_TEXT_SIZE];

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
    const std::optional<HashEntry> e = HashProbe(&T);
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
    snprintf(out, size, "%s", (MoveTo(m) & 7) == 2 ? "0-0-0 " : "0-0 ");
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

void PrintThinking(Worker &w, int score, Board *B) {
  // Test suites time the last change of the root move, printed or not.
  if (Params.test) {
    GenerateHashKey(B);
    const std::optional<HashEntry> e = HashProbe(B);
    if (e && e->move != NO_MOVE && e->move != w.Root.LastBest) {
      w.Root.TimeToSolution = ElapsedCentis();
      w.Root.LastBest = e->move;
    }
  }
  // A search of several lines reports them together once per iteration.
  if (LinesSearched > 1) return;
  Front.thinking(TableRootScore(w, score), B);
}

int TableRootScore(const Worker &w, int score) {
  if (w.Root.TableRoot && score <= MATE_BOUND && score >= -MATE_BOUND) return w.Root.TableScore;
  return score;
}

int ShownScore(int score) {
  if (IsSyzygyScore(score)) return SyzygyShownScore(score);
  const int v = score > 0 ? score : -score;
  if (v <= WON_SHOWN_FROM || v > MATE_BOUND) return score;
  // The lowest table win shows 200 pawns less the deepest ply a table
  // result can carry (SYZYGY_WIN_BOUND).
  const int table_low = SyzygyShownScore(SYZYGY_WIN_BOUND + 1);
  const int shown = std::min(DECIDED_SHOWN_LOW + std::max(0, v - WON_GAME_SCORE), table_low - 1);
  return score > 0 ? shown : -shown;
}

int PrincipalVariation(Board *B, MOVE *pv, int max, bool *repeated) {
  int n = 0;
  if (repeated) *repeated = false;
  WalkPV(
      *B, NO_MOVE, false,
      [&](int, MOVE m) {
        if (n >= max) return false;
        pv[n++] = m;
        return true;
      },
      [&] {
        if (repeated) *repeated = true;
      });
  return n;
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
