// Search speed and the node-count signature: the bench that `caldrix bench`
// runs (shell/bench.h), repeated for several rounds. Each round searches the
// same positions through the root driver from fresh tables, so every round
// must count the same nodes. Nodes per second is the median of the rounds,
// by wall-clock time and by the process's processor time (the machine is
// shared and noisy; processor time shows the search's own speed).
//
// With "shipped" the positions are searched with the shipped personality
// (the first signature of `caldrix bench`) instead of the built-in one.
//
// Usage: bench_search [rounds] [shipped]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "search/hash.h"
#include "shell/bench.h"

namespace {

constexpr int DEFAULT_ROUNDS = 5;

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : DEFAULT_ROUNDS;

  const bool shipped = argc > 2 && std::strcmp(argv[2], "shipped") == 0;
  SetupBench(shipped);
  std::vector<double> rates, cpurates;
  uint64_t signature = 0;
  bool stable = true;
  for (int r = 0; r < rounds; r++) {
    const BenchRun run = RunBench(r == 0);
    if (r == 0) signature = run.nodes;
    if (run.nodes != signature) stable = false;
    const double rate = static_cast<double>(run.nodes) / run.seconds;
    const double cpurate = static_cast<double>(run.nodes) / run.cpu;
    rates.push_back(rate);
    cpurates.push_back(cpurate);
    printf("round %d: %llu nodes in %.3f s (%.3f s processor): %.0f nodes/s, %.0f per processor s\n",
           r + 1, static_cast<unsigned long long>(run.nodes), run.seconds, run.cpu, rate, cpurate);
  }
  FreeHash();

  std::sort(rates.begin(), rates.end());
  std::sort(cpurates.begin(), cpurates.end());
  printf("%d positions, median of %d rounds: %.0f nodes/s (wall), %.0f nodes/s (processor)\n",
         BENCH_COUNT, rounds, rates[rates.size() / 2], cpurates[cpurates.size() / 2]);
  printf("Bench%s: %llu nodes %.0f nps%s\n", shipped ? " shipped" : "",
         static_cast<unsigned long long>(signature),
         rates[rates.size() / 2], stable ? "" : "  (NOT REPEATABLE: node counts differ between rounds)");
  return stable ? 0 : 1;
}
