// The workers' one reset and a helper's start.
#include "search/worker.h"

#include <cstring>

#include "eval/network.h"


// ---------------------------------------------------------------- globals

Worker MainWorker;
// Each thread has its own pointer, which starts at the main worker's counts until BecomeHelper
// turns it to the helper's.
thread_local constinit SearchStats *ThreadStats = &MainWorker.Stats;

// ---------------------------------------------------------------- functions

void Worker::clear() {
  Stats = {};
  Order = {};
  Root = {};
  RootSkipCount = 0;
  // Integer halving rounds toward zero: 7 becomes 3, -7 becomes -3, and 1 fades to 0.
  for (auto &side : QuietHistory)
    for (auto &from : side)
      for (int &h : from) h /= 2;
  stack.reset(&hist.none);
  AbortFlag = 0;
  NetworkReset(eval.network);
}

void Worker::StartFrom(const Worker &main) {
  board = main.board;
  std::memcpy(Prev, main.Prev, sizeof Prev);
  Root = main.Root;
  RootFilter = main.RootFilter;
  RootSkipCount = 0;
  std::memcpy(QuietHistory, main.QuietHistory, sizeof QuietHistory);
  std::memcpy(&hist, &main.hist, sizeof hist);
  // The stack gets the address of this worker's own hist.none, not the one in main.
  stack.reset(&hist.none);
  Stats = {};
  Order = {};
  AbortFlag = 0;
  NetworkReset(eval.network);
}

int RootMoveAllowed(const Worker &w, MOVE m) {
  // Skipped moves are tested first, so a move in both RootSkip and RootOnly is refused.
  for (int i = 0; i < w.RootSkipCount; i++) {
    if (w.RootSkip[i] == m) return 0;
  }
  // An empty RootOnly list restricts nothing.
  if (RootOnlyCount == 0) return 1;
  for (int i = 0; i < RootOnlyCount; i++) {
    if (RootOnly[i] == m) return 1;
  }
  return 0;
}
