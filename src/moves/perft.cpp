// Move printing and the perft counter.
#include "moves/perft.h"

#include "moves/checks.h"
#include "moves/moves.h"

void PrintMove(MOVE m, int pad, FILE *out) {
  if (m == NO_MOVE) return;
  const int from = MoveFrom(m), to = MoveTo(m);
  if (IsCastle(m)) {
    // The king lands on the c-file on the queen side, whatever its start.
    if ((to & 7) == 2)
      fprintf(out, pad ? "O-O-O " : "O-O-O");
    else
      fprintf(out, pad ? "O-O  " : "O-O");
    return;
  }
  fprintf(out, "%c%d%c%d", 'a' + from % 8, 8 - from / 8, 'a' + to % 8, 8 - to / 8);
  static const char kPromotion[8] = {0, 'q', 'r', 'n', 'b', 0, 0, 0};
  if (kPromotion[MovePromote(m)]) fputc(kPromotion[MovePromote(m)], out);
  if (pad) fputc(' ', out);
}

// Every leaf is made and tested: no hashing, no bulk counting, so the count
// checks DoMove, UndoMove and InCheck as much as the generator.
int64_t CountMoves(Board *b, int depth, int ply) {
  MOVE list[MAX_MOVES];
  const int mover = b->side;
  MOVE *const end = GenerateMoves(b, mover, list);
  int64_t count = 0;
  for (MOVE *p = list; p < end; p++) {
    const MOVE m = *p;
    if (IsCastle(m) && !IsLegalCastle(b, m)) continue;
    const UNDO u = DoMove(b, m);
    if (!InCheck(b, mover)) {
      if (ply == 0) printf(".");
      count += depth > 1 ? CountMoves(b, depth - 1, ply + 1) : 1;
    }
    UndoMove(b, m, u);
  }
  return count;
}
