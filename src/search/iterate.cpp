// One iteration of the root search, and the helpers' iterations.
#include "search/iterate.h"

#include <algorithm>

#include "pers/pers.h"
#include "search/frontend.h"
#include "search/root.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/worker.h"

int RootSearch(Worker &w, int alpha, int beta, int depth, int incheck) {
  // Search takes its depth in eighths of a ply, so 6 plies go in as 48.
  return Search(w, &w.board, alpha, beta, 8 * depth, 0, incheck, w.Root.InitFifty, 1, NO_MOVE);
}

// A stopped search returns its score unchecked, so callers must test AbortFlag before using the
// result.
int Iterate(Worker &w, int depth, int incheck) {
  if (!person.use_window || depth == 2)
    return RootSearch(w, -INFINITY_SCORE, INFINITY_SCORE, depth, incheck);

  w.Root.RootAlpha = w.Root.PreviousScore - person.window;
  w.Root.RootBeta = w.Root.PreviousScore + person.window;
  int score = RootSearch(w, w.Root.RootAlpha, w.Root.RootBeta, depth, incheck);
  if (w.AbortFlag || (score > w.Root.RootAlpha && score < w.Root.RootBeta)) return score;

  // Helpers stay silent here; only worker 0 reports a fail high, before the re-search.
  if (score >= w.Root.RootBeta && w.HelperThread == 0 && Front.mode().post) PrintThinking(w, score, &w.board);
  if (score <= w.Root.RootAlpha) {
    // The failed score becomes the new upper limit, plus one so that the same score fits inside.
    // With a last score of 40 and a window of 25, a result of 10 from 15..65 leads to
    // -INFINITY_SCORE..11.
    w.Root.RootAlpha = -INFINITY_SCORE;
    w.Root.RootBeta = score + 1;
  } else {
    w.Root.RootAlpha = score - 1;
    w.Root.RootBeta = INFINITY_SCORE;
  }
  score = RootSearch(w, w.Root.RootAlpha, w.Root.RootBeta, depth, incheck);
  if (w.AbortFlag || (score > w.Root.RootAlpha && score < w.Root.RootBeta)) return score;

  // The second result contradicts the first, so both bounds are dropped.
  w.Root.RootAlpha = -INFINITY_SCORE;
  w.Root.RootBeta = INFINITY_SCORE;
  return RootSearch(w, w.Root.RootAlpha, w.Root.RootBeta, depth, incheck);
}

namespace {

// The helpers' iterations follow a pattern of skipped depths by helper
// number, so that the threads spread over the next few depths instead of
// all searching the same one.
constexpr int SKIP_PATTERNS = 20;
constexpr int SkipSize[SKIP_PATTERNS] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
// Size 2 with phase 1 searches depths 3, 4, 7, 8: (3 + 1) / 2 is even, (5 + 1) / 2 odd.
constexpr int SkipPhase[SKIP_PATTERNS] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

}  // namespace

void HelperIterations(Worker &w, int incheck) {
  // Helpers count from 1; number 21 reuses the first pattern.
  const int k = (w.HelperThread - 1) % SKIP_PATTERNS;
  const int last = std::min(MAX_ITERATION_DEPTH, MaxSearchDepth);
  for (int depth = 2; depth <= last; depth++) {
    if ((depth + SkipPhase[k]) / SkipSize[k] % 2 != 0) continue;
    w.Root.GlobalDepth = depth;
    w.SelDepth = 0;
    const int score = Iterate(w, depth, incheck);
    if (w.AbortFlag) return;
    // Centres the next window, which may lie several depths on.
    w.Root.PreviousScore = score;
  }
}
