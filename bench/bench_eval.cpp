// Evaluation speed: full evaluations (no lazy cut), lazy evaluations and
// exchange evaluations per second over the positions of the WAC suite.
// Prints the median of several rounds; the machine is shared and noisy.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "board/bits.h"
#include "board/tables.h"
#include "eval/eval.h"
#include "moves/attacks.h"
#include "pers/pers.h"

namespace {

constexpr int WIDE = 100000000;

// Every capture of every position, as (position, from, to).
struct Capture {
  int board, from, to;
};

std::vector<Capture> Captures(const std::vector<Board> &boards) {
  std::vector<Capture> list;
  for (int i = 0; i < static_cast<int>(boards.size()); ++i) {
    const Board &b = boards[i];
    const BITBOARD enemy = b.side == WHITE ? b.BlackPieces : b.WhitePieces;
    for (BITBOARD targets = enemy; targets; targets &= targets - 1) {
      const int to = FirstPiece(targets);
      const BITBOARD own = b.side == WHITE ? b.WhitePieces : b.BlackPieces;
      for (BITBOARD from = AttacksTo(&b, to) & own; from; from &= from - 1)
        list.push_back({i, FirstPiece(from), to});
    }
  }
  return list;
}

}  // namespace

int main() {
  init_personality();
  SetupPrecalculatedData();
  std::vector<Board> boards = LoadPositions(CALDRIX_DATA_DIR "/wac.epd");
  if (boards.empty()) return 1;
  const std::vector<Capture> captures = Captures(boards);
  long sink = 0;

  const double full = Rate(
      [&] {
        long s = 0;
        for (Board &b : boards) s += Eval(GameEval, &b, -WIDE, WIDE);
        return s;
      },
      boards.size(), &sink);
  const double lazy = Rate(
      [&] {
        long s = 0;
        for (Board &b : boards) s += LazyEval(GameEval, &b);
        return s;
      },
      boards.size(), &sink);
  const double see = Rate(
      [&] {
        long s = 0;
        for (const Capture &c : captures) s += SEE(&boards[c.board], c.from, c.to, 0);
        return s;
      },
      captures.size(), &sink);

  // Keeps the results alive, so no call is optimised away.
  volatile long keep = sink;
  (void)keep;
  printf("positions: %zu (wac.epd), captures: %zu\n", boards.size(), captures.size());
  printf("full evaluations per second : %.0f\n", full);
  printf("lazy evaluations per second : %.0f\n", lazy);
  printf("SEE calls per second        : %.0f\n", see);
  return 0;
}
