// The helpers' stop word and node counts, and the thread count.
#include "search/threads.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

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

int MaxThreads() {
  const int hardware = static_cast<int>(std::thread::hardware_concurrency());
  return 2 * std::max(hardware, 1);
}

void SetThreads(int n) { Threads = std::clamp(n, 1, MaxThreads()); }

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
