// Time to make the transposition tables ready: a size given in megabytes
// (as UCI's Hash and XBoard's memory give it) taken from nothing, which
// faults in every page, and the same size again, which empties the tables
// in place; each the median of several rounds. The tables are cleared on as
// many threads as the process has CPUs (run it under taskset to choose), and
// beside that the in-place clear on one thread, as a reference.
//
// The first round is shown apart: it takes memory the process never had,
// which may cost the system a compaction to find large pages; later rounds
// get back the pages the one before freed.
//
// Usage: bench_hash [megabytes] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/hash.h"
#include "search/threads.h"

namespace {

constexpr long long DEFAULT_MEGABYTES = 4096;
constexpr int DEFAULT_ROUNDS = 5;

template <typename F>
double Seconds(F work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  const long long megabytes = argc > 1 ? std::max(1LL, atoll(argv[1])) : DEFAULT_MEGABYTES;
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : DEFAULT_ROUNDS;

  std::vector<double> fresh, again, serial;
  for (int r = 0; r < rounds; r++) {
    FreeHash();
    std::string refused;
    fresh.push_back(Seconds([&] { refused = ResizeHash(megabytes); }));
    if (!refused.empty()) {
      printf("%s\n", refused.c_str());
      return 1;
    }
    again.push_back(Seconds([&] { refused = ResizeHash(megabytes); }));
    const size_t bytes = sizeof(HashSlot) * static_cast<size_t>(NHash);
    serial.push_back(Seconds([&] {
      ZeroBytes(TableW, bytes, 1);
      ZeroBytes(TableB, bytes, 1);
    }));
  }
  const size_t bytes = sizeof(HashSlot) * static_cast<size_t>(NHash);
  printf("Hash %lld MB, %d CPUs, %d clearing threads a table, median of %d rounds\n", megabytes,
         UsableCpus(), ClearThreads(bytes), rounds);
  printf("from nothing, first:    %.3f s\n", fresh[0]);
  printf("from nothing:           %.3f s\n", Median(fresh));
  printf("again, in place:        %.3f s\n", Median(again));
  printf("in place on one thread: %.3f s\n", Median(serial));
  FreeHash();
  return 0;
}
