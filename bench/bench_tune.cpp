// Tuner speed: one pass of the tuner's error over a million packed positions
// (unpack, full evaluation, logistic prediction), the time one trial of a
// weight costs. The positions come from a PGN file, the first argument
// (default: the tuner's test games), repeated until there are a million.
// Prints the median of several rounds; the machine is shared and noisy.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "board/tables.h"
#include "pers/pers.h"
#include "tune/tune.h"

namespace {

constexpr size_t PASS_POSITIONS = 1000000;
constexpr int ROUNDS = 3;

}  // namespace

int main(int argc, char **argv) {
  const char *pgn = argc > 1 ? argv[1] : CALDRIX_SOURCE_DIR "/tests/tune/games.pgn";
  init_personality();
  SetupPrecalculatedData();
  std::vector<PackedPosition> read;
  TuneCounts counts;
  if (!ReadTunePositions(pgn, TUNE_SKIP_PLIES, static_cast<int>(PASS_POSITIONS), read, &counts) ||
      read.empty()) {
    printf("no positions in %s\n", pgn);
    return 1;
  }
  std::vector<PackedPosition> positions;
  positions.reserve(PASS_POSITIONS);
  while (positions.size() < PASS_POSITIONS)
    positions.push_back(read[positions.size() % read.size()]);

  const double k = FitScale(read);
  std::vector<double> seconds;
  double error = 0;
  for (int r = 0; r < ROUNDS; ++r) {
    const auto start = std::chrono::steady_clock::now();
    error += TuneError(positions, k);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[ROUNDS / 2];
  printf("positions: %zu distinct from %d games of %s, %zu per pass (%zu bytes each)\n",
         read.size(), counts.games, pgn, positions.size(), sizeof(PackedPosition));
  printf("error pass over 1M positions: %.2f s (%.0f positions per second), error %.5f\n",
         median, positions.size() / median, error / ROUNDS);
  return 0;
}
