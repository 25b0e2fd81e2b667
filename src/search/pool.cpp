// The helper threads: a pool that sleeps between searches, each helper with
// a worker of its own that starts every search from the main worker's.
#include "search/pool.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "eval/pawns.h"
#include "search/iterate.h"
#include "search/threads.h"
#include "search/worker.h"

namespace {

std::vector<std::thread> Helpers;
std::mutex Lock;
std::condition_variable Wake;  // a new search or the end, for the helpers
std::condition_variable Idle;  // the last helper has stopped, for the main thread
uint64_t Generation = 0;       // searches started; under Lock
int Running = 0;               // helpers still searching; under Lock
bool Quit = false;             // under Lock
// The main worker's start of the running search, which every helper copies:
// the main worker itself searches on meanwhile. Written by the main thread
// while no helper searches.
Worker Start;
int StartInCheck = 0;

void HelperSearch(Worker &w) {
  w.StartFrom(Start);
  RefreshPawnCache(w.eval);
  HelperIterations(w, StartInCheck);
  PublishNodes(w);
}

// `seen`: the searches started before this helper was.
void HelperMain(int number, uint64_t seen) {
  const auto worker = std::make_unique<Worker>();
  BecomeHelper(*worker, number);
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(Lock);
      Wake.wait(hold, [&] { return Quit || Generation != seen; });
      if (Quit) return;
      seen = Generation;
    }
    HelperSearch(*worker);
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
  KeepHelperCounts(helpers);
  for (int i = 0; i < helpers; i++) Helpers.emplace_back(HelperMain, i + 1, Generation);
}

}  // namespace

void StartHelpers(int incheck) {
  const int helpers = Threads - 1;
  if (static_cast<int>(Helpers.size()) != helpers) {
    EndThreads();
    StartThreads(helpers);
  }
  if (helpers == 0) return;

  Start.StartFrom(MainWorker);
  StartInCheck = incheck;
  OpenHelperSearch();
  {
    std::lock_guard<std::mutex> hold(Lock);
    Running = helpers;
    Generation++;
  }
  Wake.notify_all();
}

void StopHelpers() {
  if (Helpers.empty()) return;
  SayStop();
  std::unique_lock<std::mutex> hold(Lock);
  Idle.wait(hold, [] { return Running == 0; });
}

void EndThreads() {
  if (Helpers.empty()) return;
  SayStop();
  {
    std::lock_guard<std::mutex> hold(Lock);
    Quit = true;
  }
  Wake.notify_all();
  for (auto &h : Helpers) h.join();
  Helpers.clear();
  KeepHelperCounts(0);
}
