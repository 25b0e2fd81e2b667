// Speed of the positional scorers over the positions of the WAC suite: the
// full positional evaluation (with its king and pawn scorers) and the
// passed-pawn scorer on the positions that have passed pawns. Prints the
// median of several rounds; the machine is shared and noisy.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "board/board.h"
#include "board/tables.h"
#include "eval/control.h"
#include "eval/eval.h"
#include "eval/passed.h"
#include "eval/shared.h"
#include "pers/pers.h"

namespace {


}  // namespace

int main() {
  init_personality();
  SetupPrecalculatedData();
  std::vector<Board> boards = LoadPositions(CALDRIX_DATA_DIR "/wac.epd");
  if (boards.empty()) return 1;

  // LazyEval sets each position's stage; keep the passed-pawn sets it finds.
  std::vector<Board> with_passers;
  std::vector<BITBOARD> passers;
  for (Board &b : boards) {
    LazyEval(GameEval, &b);
    if (GameEval.PassedMask) {
      with_passers.push_back(b);
      passers.push_back(GameEval.PassedMask);
    }
  }
  long sink = 0;

  const double positional = Rate(
      [&] {
        long s = 0;
        for (const Board &b : boards) s += my_eval(GameEval, &b);
        return s;
      },
      boards.size(), &sink);
  const double passed = Rate(
      [&] {
        long s = 0;
        for (size_t i = 0; i < with_passers.size(); ++i) {
          GameEval.PassedMask = passers[i];
          s += EvalPassedPawns(&with_passers[i], GameEval.PassedMask);
        }
        return s;
      },
      with_passers.size(), &sink);

  printf("positions: %zu (wac.epd), with passed pawns: %zu, checksum %ld\n", boards.size(),
         with_passers.size(), sink & 0xffff);
  printf("positional evaluations (my_eval) per second : %.0f\n", positional);
  printf("passed-pawn evaluations per second          : %.0f\n", passed);
  return 0;
}
