// Perft speed: leaves per second from the initial position to depth 6 (the
// median of several rounds, since the machine is shared and noisy), then
// every depth of every position of the perft suite and of the Chess960 suite,
// each count checked.
// Usage: bench_perft [rounds [suite]]   (defaults 5 and 1; 0 skips that part)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/tables.h"
#include "moves/perft.h"
#include "pers/pers.h"

namespace {

constexpr const char *kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr int kStartDepth = 6;
constexpr int64_t kStartLeaves = 119060324;

double Seconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Processor time of this process: on a loaded machine the wall clock mostly
// measures the other processes.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct SuiteLine {
  std::string fen;
  std::vector<int64_t> counts;
};

std::vector<SuiteLine> LoadSuite(const char *path) {
  std::vector<SuiteLine> lines;
  FILE *f = fopen(path, "r");
  if (!f) {
    printf("cannot open %s\n", path);
    return lines;
  }
  char buf[512];
  while (fgets(buf, sizeof buf, f)) {
    char *semi = strchr(buf, ';');
    if (!semi) continue;
    SuiteLine line;
    line.fen.assign(buf, semi);
    while (!line.fen.empty() && line.fen.back() == ' ') line.fen.pop_back();
    for (char *p = semi; p; p = strchr(p + 1, ';')) {
      int depth = 0;
      long long count = 0;
      if (sscanf(p, ";D%d %lld", &depth, &count) == 2 && depth == static_cast<int>(line.counts.size()) + 1)
        line.counts.push_back(count);
    }
    lines.push_back(line);
  }
  fclose(f);
  return lines;
}

// Every depth of every line; false when the file has no line.
bool RunSuite(const char *path, const char *name, int chess960, int *failures) {
  const std::vector<SuiteLine> suite = LoadSuite(path);
  Chess960 = chess960;
  int64_t leaves = 0;
  int mismatches = 0;
  const double t0 = Seconds();
  for (const SuiteLine &line : suite) {
    for (size_t d = 1; d <= line.counts.size(); d++) {
      Board b{};
      SetBoard(&b, line.fen.c_str());
      const int64_t n = CountMoves(&b, static_cast<int>(d), 1);
      leaves += n;
      if (n != line.counts[d - 1]) {
        printf("MISMATCH %s depth %zu: %lld, expected %lld\n", line.fen.c_str(), d, static_cast<long long>(n),
               static_cast<long long>(line.counts[d - 1]));
        mismatches++;
      }
    }
  }
  Chess960 = 0;
  const double t = Seconds() - t0;
  printf("%s: %zu positions, every depth, %lld leaves in %.1f s, %.1f M leaves/s, %d mismatches\n", name,
         suite.size(), static_cast<long long>(leaves), t, t > 0 ? leaves / t / 1e6 : 0.0, mismatches);
  *failures += mismatches;
  return !suite.empty();
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? atoi(argv[1]) : 5;
  const bool runSuite = argc > 2 ? atoi(argv[2]) != 0 : true;
  init_personality();
  SetupPrecalculatedData();
  int failures = 0;

  if (rounds > 0) {
    std::vector<double> rates, cpuRates;
    for (int r = 0; r < rounds; r++) {
      Board b{};
      SetBoard(&b, kStart);
      const double t0 = Seconds(), c0 = CpuSeconds();
      const int64_t n = CountMoves(&b, kStartDepth, 1);
      const double t = Seconds() - t0, c = CpuSeconds() - c0;
      if (n != kStartLeaves) {
        printf("start position depth %d: %lld leaves, expected %lld\n", kStartDepth,
               static_cast<long long>(n), static_cast<long long>(kStartLeaves));
        failures++;
      }
      rates.push_back(n / t);
      cpuRates.push_back(n / c);
      printf("round %d: %.2f s wall, %.2f s cpu: %.1f M leaves/s wall, %.1f M leaves/s cpu\n", r + 1, t, c,
             n / t / 1e6, n / c / 1e6);
    }
    std::sort(rates.begin(), rates.end());
    std::sort(cpuRates.begin(), cpuRates.end());
    printf("perft start position depth %d: median %.1f M leaves/s wall, %.1f M leaves/s cpu, %d rounds\n",
           kStartDepth, rates[rates.size() / 2] / 1e6, cpuRates[cpuRates.size() / 2] / 1e6, rounds);
  }

  if (!runSuite) return failures == 0 ? 0 : 1;
  const bool standard = RunSuite(CALDRIX_DATA_DIR "/perft.epd", "perft suite", 0, &failures);
  // Chess960 start positions and middlegames, counted by Stockfish
  // (scripts/perft960): castling from every start, every depth.
  const bool chess960 = RunSuite(CALDRIX_DATA_DIR "/perft960.epd", "Chess960 perft suite", 1, &failures);
  return failures == 0 && standard && chess960 ? 0 : 1;
}
