// One iteration of the root search, and the helpers' iterations.
#include "search/iterate.h"

#include <algorithm>

#include "board/board.h"
#include "pers/pers.h"
#include "search/root.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/threads.h"

int RootSearch(int alpha, int beta, int depth, int incheck) {
  return Search(&Current_Board, alpha, beta, 8 * depth, 0, incheck, Root.InitFifty, 1, NO_MOVE);
}

int Iterate(int depth, int incheck) {
  if (!person.use_window || depth == 2)
    return RootSearch(-INFINITY_SCORE, INFINITY_SCORE, depth, incheck);

  Root.RootAlpha = Root.PreviousScore - person.window;
  Root.RootBeta = Root.PreviousScore + person.window;
  int score = RootSearch(Root.RootAlpha, Root.RootBeta, depth, incheck);
  if (AbortFlag || (score > Root.RootAlpha && score < Root.RootBeta)) return score;

  if (score >= Root.RootBeta && HelperThread == 0 && Post) PrintThinking(score, &Current_Board);
  if (score <= Root.RootAlpha) {
    Root.RootAlpha = -INFINITY_SCORE;
    Root.RootBeta = score + 1;
  } else {
    Root.RootAlpha = score - 1;
    Root.RootBeta = INFINITY_SCORE;
  }
  score = RootSearch(Root.RootAlpha, Root.RootBeta, depth, incheck);
  if (AbortFlag || (score > Root.RootAlpha && score < Root.RootBeta)) return score;

  Root.RootAlpha = -INFINITY_SCORE;
  Root.RootBeta = INFINITY_SCORE;
  return RootSearch(Root.RootAlpha, Root.RootBeta, depth, incheck);
}

namespace {

// The helpers' iterations follow a pattern of skipped depths by helper
// number, so that the threads spread over the next few depths instead of
// all searching the same one.
constexpr int SKIP_PATTERNS = 20;
constexpr int SkipSize[SKIP_PATTERNS] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SkipPhase[SKIP_PATTERNS] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

}  // namespace

void HelperIterations(int incheck) {
  const int k = (HelperThread - 1) % SKIP_PATTERNS;
  const int last = std::min(MAX_ITERATION_DEPTH, MaxSearchDepth);
  for (int depth = 2; depth <= last; depth++) {
    if ((depth + SkipPhase[k]) / SkipSize[k] % 2 != 0) continue;
    Root.GlobalDepth = depth;
    SelDepth = 0;
    const int score = Iterate(depth, incheck);
    if (AbortFlag) return;
    Root.PreviousScore = score;
  }
}
