// The helper threads: a pool that sleeps between searches and the state each
// helper copies at the start of a search.
#include "search/pool.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "board/board.h"
#include "eval/pawns.h"
#include "search/draw.h"
#include "search/iterate.h"
#include "search/root.h"
#include "search/search.h"
#include "search/threads.h"

namespace {

// What every helper copies from the main thread before it searches.
struct StartState {
  Board board;
  uint64_t prev[MAX_REPEAT];
  RootState root;
  int quiet_history[2][64][64];
  int root_filter;
  int incheck;
};

std::vector<std::thread> Helpers;
std::mutex Lock;
std::condition_variable Wake;  // a new search or the end, for the helpers
std::condition_variable Idle;  // the last helper has stopped, for the main thread
uint64_t Generation = 0;       // searches started; under Lock
int Running = 0;               // helpers still searching; under Lock
bool Quit = false;             // under Lock
StartState Start;              // written by the main thread while no helper searches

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
void HelperMain(int number, uint64_t seen) {
  BecomeHelper(number);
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

  Start.board = Current_Board;
  std::memcpy(Start.prev, Prev, sizeof Prev);
  Start.root = Root;
  std::memcpy(Start.quiet_history, QuietHistory, sizeof QuietHistory);
  Start.root_filter = RootFilter;
  Start.incheck = incheck;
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
