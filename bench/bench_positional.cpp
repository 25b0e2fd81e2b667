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

#include "board/board.h"
#include "board/tables.h"
#include "eval/control.h"
#include "eval/eval.h"
#include "eval/passed.h"
#include "pers/pers.h"

namespace {

constexpr int ROUNDS = 5;
constexpr double ROUND_SECONDS = 0.5;

std::vector<Board> LoadPositions(const char *path) {
  std::vector<Board> boards;
  FILE *f = fopen(path, "r");
  if (!f) {
    printf("cannot open %s\n", path);
    return boards;
  }
  char line[1024];
  while (fgets(line, sizeof line, f)) {
    std::string fen;
    int fields = 0;
    for (char *tok = strtok(line, " \r\n"); tok && fields < 4; tok = strtok(nullptr, " \r\n"), ++fields) {
      if (fields) fen += ' ';
      fen += tok;
    }
    if (fields < 4) continue;
    Board b{};
    SetBoard(&b, fen.c_str());
    boards.push_back(b);
  }
  fclose(f);
  return boards;
}

// Calls per second of `work` (which does `per_call` calls), median of rounds.
template <typename F>
double Rate(F work, size_t per_call, long *sink) {
  std::vector<double> rates;
  for (int r = 0; r < ROUNDS; ++r) {
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    size_t calls = 0;
    do {
      *sink += work();
      calls += per_call;
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < ROUND_SECONDS);
    rates.push_back(calls / elapsed);
  }
  std::sort(rates.begin(), rates.end());
  return rates[ROUNDS / 2];
}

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
    LazyEval(&b);
    if (PassedMask) {
      with_passers.push_back(b);
      passers.push_back(PassedMask);
    }
  }
  long sink = 0;

  const double positional = Rate(
      [&] {
        long s = 0;
        for (const Board &b : boards) s += my_eval(&b);
        return s;
      },
      boards.size(), &sink);
  const double passed = Rate(
      [&] {
        long s = 0;
        for (size_t i = 0; i < with_passers.size(); ++i) {
          PassedMask = passers[i];
          s += EvalPassedPawns(&with_passers[i]);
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
