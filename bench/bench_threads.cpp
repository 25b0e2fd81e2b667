// Time to depth with helper threads: the first positions of the openings
// file (data/openings.epd) searched to a fixed depth, first with one thread,
// then with several, each search from an empty table. Reports the time of
// each search, the average time and nodes per second of each thread count,
// and the speed-up: the ratio of the total times, and the geometric mean of
// the per-position ratios (which a few long searches cannot dominate).
// The searches use the shipped personality, as a game does.
//
// Usage: bench_threads [depth] [positions] [threads]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench_util.h"
#include "search/comp.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/search.h"
#include "search/threads.h"
#include "shell/bench.h"

namespace {

constexpr int DEFAULT_DEPTH = 12;
constexpr int DEFAULT_POSITIONS = 30;
constexpr int DEFAULT_THREADS = 2;

struct Result {
  double seconds;
  uint64_t nodes;
};

// One search of `b` to `depth` as the bench searches: a fresh table and no
// quiet-move record, no time limit.
Result TimeToDepth(const Board &b, int depth) {
  ClearHash();
  std::memset(MainWorker.QuietHistory, 0, sizeof MainWorker.QuietHistory);
  Current_Board = b;
  Params.depth = depth;
  MaxSearchDepth = depth;
  Params.movetime = 0.0f;
  // The driver reports as at the console: not here.
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDOUT_FILENO);
  const auto start = std::chrono::steady_clock::now();
  Comp();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fflush(stdout);
  if (saved >= 0) dup2(saved, STDOUT_FILENO);
  if (saved >= 0) close(saved);
  if (null >= 0) close(null);
  return {seconds, SearchNodes()};
}

}  // namespace

int main(int argc, char **argv) {
  const int depth = argc > 1 ? std::max(1, atoi(argv[1])) : DEFAULT_DEPTH;
  const int count = argc > 2 ? std::max(1, atoi(argv[2])) : DEFAULT_POSITIONS;
  const int threads = argc > 3 ? std::max(2, atoi(argv[3])) : DEFAULT_THREADS;

  std::vector<Board> boards = LoadPositions(CALDRIX_SOURCE_DIR "/data/openings.epd");
  if (boards.empty()) return 1;
  if (static_cast<int>(boards.size()) > count) boards.resize(static_cast<size_t>(count));

  SetupBench(true);
  std::vector<Result> one, many;
  for (const int t : {1, threads}) {
    SetThreads(t);
    std::vector<Result> &results = t == 1 ? one : many;
    for (const Board &b : boards) results.push_back(TimeToDepth(b, depth));
  }
  SetThreads(1);
  FreeHash();

  double total1 = 0, totaln = 0, logratio = 0;
  uint64_t nodes1 = 0, nodesn = 0;
  printf("position  time 1 thread  time %d threads  speed-up\n", threads);
  for (size_t i = 0; i < boards.size(); i++) {
    const double ratio = many[i].seconds > 0 ? one[i].seconds / many[i].seconds : 0.0;
    printf("%8zu  %11.3f s  %13.3f s  %8.2f\n", i + 1, one[i].seconds, many[i].seconds, ratio);
    total1 += one[i].seconds;
    totaln += many[i].seconds;
    nodes1 += one[i].nodes;
    nodesn += many[i].nodes;
    logratio += std::log(std::max(ratio, 1e-9));
  }
  const double n = static_cast<double>(boards.size());
  printf("%zu positions to depth %d\n", boards.size(), depth);
  printf("1 thread:   average %.3f s, %.0f nps\n", total1 / n,
         total1 > 0 ? static_cast<double>(nodes1) / total1 : 0.0);
  printf("%d threads: average %.3f s, %.0f nps\n", threads, totaln / n,
         totaln > 0 ? static_cast<double>(nodesn) / totaln : 0.0);
  printf("Speed-up to depth %d: %.2f (total time), %.2f (geometric mean)\n", depth,
         totaln > 0 ? total1 / totaln : 0.0, std::exp(logratio / n));
  return 0;
}
