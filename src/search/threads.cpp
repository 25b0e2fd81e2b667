// The helper threads: a pool that sleeps between searches, the state each
// helper copies at the start of a search, and the stop word.
#include "search/threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/board.h"
#include "eval/pawns.h"
#include "search/comp.h"
#include "search/draw.h"
#include "search/root.h"
#include "search/search.h"

int Threads = 1;
thread_local constinit int HelperThread = 0;

namespace {

// One helper. Its node count sits on a cache line of its own: the helper
// writes it often, the main thread reads it for the reports.
struct alignas(64) Helper {
  std::atomic<uint64_t> nodes{0};
  std::thread thread;
};

// What every helper copies from the main thread before it searches.
struct StartState {
  Board board;
  uint64_t prev[MAX_REPEAT];
  RootState root;
  int quiet_history[2][64][64];
  int root_filter;
  int incheck;
};

std::vector<std::unique_ptr<Helper>> Helpers;
std::mutex Lock;
std::condition_variable Wake;  // a new search or the end, for the helpers
std::condition_variable Idle;  // the last helper has stopped, for the main thread
uint64_t Generation = 0;       // searches started; under Lock
int Running = 0;               // helpers still searching; under Lock
bool Quit = false;             // under Lock
std::atomic<bool> Stop{false};
StartState Start;              // written by the main thread while no helper searches
thread_local constinit Helper *Self = nullptr;

void PublishNodes() {
  Self->nodes.store(Stats.Nodecount + Stats.Qnodes, std::memory_order_relaxed);
}

void HelperSearch() {
  Current_Board = Start.board;
  std::memcpy(Prev, Start.prev, sizeof Prev);
  Root = Start.root;
  RootFilter = Start.root_filter;
  std::memcpy(QuietHistory, Start.quiet_history, sizeof QuietHistory);
  Stats = {};
  Order = {};
  AbortFlag = 0;
  RefreshPawnCache();
  HelperIterations(Start.incheck);
  PublishNodes();
}

// `seen`: the searches started before this helper was.
void HelperMain(Helper *self, int number, uint64_t seen) {
  HelperThread = number;
  Self = self;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(Lock);
      Wake.wait(hold, [&] { return Quit || Generation != seen; });
      if (Quit) return;
      seen = Generation;
    }
    HelperSearch();
    std::lock_guard<std::mutex> hold(Lock);
    if (--Running == 0) Idle.notify_all();
  }
}

void StartThreads(int helpers) {
  static const bool registered = [] {
    std::atexit(EndThreads);
    return true;
  }();
  (void)registered;
  Quit = false;
  for (int i = 0; i < helpers; i++) {
    Helpers.push_back(std::make_unique<Helper>());
    Helper *h = Helpers.back().get();
    h->thread = std::thread(HelperMain, h, i + 1, Generation);
  }
}

}  // namespace

int MaxThreads() {
  const int hardware = static_cast<int>(std::thread::hardware_concurrency());
  return 2 * std::max(hardware, 1);
}

void SetThreads(int n) { Threads = std::clamp(n, 1, MaxThreads()); }

void StartHelpers(int incheck) {
  const int helpers = Threads - 1;
  if (static_cast<int>(Helpers.size()) != helpers) {
    EndThreads();
    StartThreads(helpers);
  }
  if (helpers == 0) return;

  Start.board = Current_Board;
  std::memcpy(Start.prev, Prev, sizeof Prev);
  Start.root = Root;
  std::memcpy(Start.quiet_history, QuietHistory, sizeof QuietHistory);
  Start.root_filter = RootFilter;
  Start.incheck = incheck;
  for (auto &h : Helpers) h->nodes.store(0, std::memory_order_relaxed);
  Stop.store(false, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> hold(Lock);
    Running = helpers;
    Generation++;
  }
  Wake.notify_all();
}

void StopHelpers() {
  if (Helpers.empty()) return;
  Stop.store(true, std::memory_order_relaxed);
  std::unique_lock<std::mutex> hold(Lock);
  Idle.wait(hold, [] { return Running == 0; });
}

bool HelperMustStop() {
  PublishNodes();
  return Stop.load(std::memory_order_relaxed);
}

uint64_t SearchNodes() {
  uint64_t nodes = Stats.Nodecount + Stats.Qnodes;
  for (const auto &h : Helpers) nodes += h->nodes.load(std::memory_order_relaxed);
  return nodes;
}

void EndThreads() {
  if (Helpers.empty()) return;
  Stop.store(true, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> hold(Lock);
    Quit = true;
  }
  Wake.notify_all();
  for (auto &h : Helpers) h->thread.join();
  Helpers.clear();
}
