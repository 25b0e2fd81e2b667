// The helpers' stop word and node counts, and the thread count.
#include "search/threads.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <sched.h>

#include "search/worker.h"

int Threads = 1;

// One helper's node count, on a cache line of its own: the helper writes it
// often, the main thread reads it for the reports.
struct alignas(64) HelperCount {
  std::atomic<uint64_t> nodes{0};
};

namespace {

std::vector<std::unique_ptr<HelperCount>> Counts;  // resized while no helper runs
std::atomic<bool> Stop{false};

}  // namespace

int UsableCpus() {
  // The process's own set (taskset, a container's cpuset), which may be far
  // smaller than the machine; a set beyond the fixed mask's 1024 CPUs falls
  // back to the machine's count.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

int MaxThreads() { return 2 * UsableCpus(); }

std::string SetThreads(int n) {
  const int cpus = UsableCpus();
  Threads = std::clamp(n, 1, 2 * cpus);
  if (Threads == n) return "";
  char note[160];
  if (n < 1)
    std::snprintf(note, sizeof note, "Threads %d raised to 1", n);
  else
    std::snprintf(note, sizeof note,
                  "Threads %d lowered to %d: at most twice the %d CPU%s this process may use", n,
                  Threads, cpus, cpus == 1 ? "" : "s");
  return note;
}

void PublishNodes(const Worker &w) {
  w.Self->nodes.store(w.Stats.Nodecount + w.Stats.Qnodes, std::memory_order_relaxed);
}

bool HelperMustStop(const Worker &w) {
  PublishNodes(w);
  return Stop.load(std::memory_order_relaxed);
}

uint64_t SearchNodes() {
  uint64_t nodes = MainWorker.Stats.Nodecount + MainWorker.Stats.Qnodes;
  for (const auto &c : Counts) nodes += c->nodes.load(std::memory_order_relaxed);
  return nodes;
}

void KeepHelperCounts(int helpers) {
  Counts.clear();
  for (int i = 0; i < helpers; i++) Counts.push_back(std::make_unique<HelperCount>());
}

void BecomeHelper(Worker &w, int number) {
  w.HelperThread = number;
  w.Self = Counts[number - 1].get();
  ThreadStats = &w.Stats;
}

void OpenHelperSearch() {
  for (auto &c : Counts) c->nodes.store(0, std::memory_order_relaxed);
  Stop.store(false, std::memory_order_relaxed);
}

void SayStop() { Stop.store(true, std::memory_order_relaxed); }
