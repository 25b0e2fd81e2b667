// Several root lines (MultiPV), the root restricted to some moves, the Elo
// limit's plans, and searching with helper threads: the main thread's move
// stays sound, the reports count every thread, and many short threaded
// searches over varied positions each end with a legal move (the
// thread-sanitizer build runs the Threads tests).
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <sched.h>

#include "board/board.h"
#include "caldrix.h"
#include "front/modes.h"
#include "moves/moves.h"
#include "search/comp.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/time.h"
#include "search/worker.h"
#include "moves/moveparse.h"

namespace {

Worker &W = MainWorker;  // the root driver's worker, which the cases drive

// A fixed-depth console search with no book.
class LinesTest : public testing::Test {
 protected:
  void SetUp() override {
    Params.depth = 2;
    Params.movetime = 60.0f;
    Params.test = 0;
    Params.wskill = Params.bskill = 10;
    XBoard = 0;
    UCI = 0;
    Post = 1;
    BookON = 0;
    TBON = 0;
    AutoMove = 0;
    FreeHash();
  }

  MOVE Search(const char *fen, int depth) {
    SetBoard(&Current_Board, fen);
    MaxSearchDepth = depth;
    Params.depth = depth;
    MOVE m = NO_MOVE;
    testing::internal::CaptureStdout();
    m = Comp();
    fflush(stdout);
    output = testing::internal::GetCapturedStdout();
    return m;
  }

  MOVE Move(const char *text) { return ParseMove(text, Current_Board, 0); }

  std::string output;
};

// White wins the queen with exd5, a rook with Bxa4; everything else loses.
const char *const TWO_PRIZES = "7k/6pp/8/3q4/r3P3/7P/2B2PP1/6K1 w - -";

TEST_F(LinesTest, LinesAreDistinctOrderedAndTheFirstIsPlayed) {
  for (const int lines : {2, 3, 5}) {
    FreeHash();
    MultiPV = lines;
    const MOVE best = Search(TWO_PRIZES, 5);
    ASSERT_EQ(NLines, lines) << lines;
    EXPECT_EQ(best, Lines[0].move);
    EXPECT_EQ(Lines[0].move, Move("e4d5"));
    EXPECT_EQ(Lines[1].move, Move("c2a4"));
    for (int k = 0; k < NLines; k++) {
      EXPECT_EQ(Lines[k].depth, 5);
      EXPECT_EQ(Lines[k].pv[0], Lines[k].move);
      if (k > 0) {
        EXPECT_GE(Lines[k - 1].score, Lines[k].score) << k;
      }
      for (int j = 0; j < k; j++) EXPECT_NE(Lines[j].move, Lines[k].move) << j << " " << k;
    }
    // The first line is the one a single-line search finds.
    FreeHash();
    MultiPV = 1;
    EXPECT_EQ(Search(TWO_PRIZES, 5), best);
  }
}

TEST_F(LinesTest, NoMoreLinesThanMoves) {
  MultiPV = 5;
  // Black's king has three squares, all safe.
  Search("7k/8/8/8/8/8/8/K7 b - -", 3);
  EXPECT_EQ(NLines, 3);
  EXPECT_EQ(W.Root.TopPlyNMoves, 3);
}

TEST_F(LinesTest, TheRootSearchesOnlyTheMovesItIsGiven) {
  struct Case {
    int lines;
    std::vector<const char *> only;
    const char *best;  // the move that must be played, or nullptr
  };
  const Case cases[] = {{1, {"h3h4"}, "h3h4"},
                        {1, {"g2g3", "c2a4"}, "c2a4"},
                        {2, {"g1h2", "f2f3", "g2g4"}, nullptr}};
  for (const Case &c : cases) {
    SetBoard(&Current_Board, TWO_PRIZES);
    RootOnlyCount = 0;
    for (const char *text : c.only) {
      const MOVE m = Move(text);
      ASSERT_NE(m, NO_MOVE) << text;
      RootOnly[RootOnlyCount++] = m;
    }
    FreeHash();
    MultiPV = c.lines;
    const MOVE best = Search(TWO_PRIZES, 4);
    bool allowed = false;
    for (int i = 0; i < RootOnlyCount; i++) allowed = allowed || RootOnly[i] == best;
    EXPECT_TRUE(allowed) << c.only[0];
    if (c.best) {
      EXPECT_EQ(best, Move(c.best)) << c.best;
    }
    EXPECT_NE(best, Move("e4d5"));  // the queen is not on the list
    EXPECT_EQ(W.Root.TopPlyNMoves, RootOnlyCount);
    for (int k = 0; k < NLines; k++) {
      bool listed = false;
      for (int i = 0; i < RootOnlyCount; i++) listed = listed || RootOnly[i] == Lines[k].move;
      EXPECT_TRUE(listed) << k;
    }
    EXPECT_EQ(NLines, c.lines > 1 ? c.lines : 0);
  }
}

TEST_F(LinesTest, StrengthPlansWeakenSteadily) {
  StrengthPlan last = PlanForElo(ELO_MIN);
  EXPECT_EQ(PlanForElo(ELO_MIN - 500).nodes, last.nodes);
  for (int elo = ELO_MIN + 50; elo <= ELO_MAX; elo += 50) {
    const StrengthPlan p = PlanForElo(elo);
    EXPECT_GE(p.skill, last.skill) << elo;
    EXPECT_GE(p.nodes, last.nodes) << elo;
    EXPECT_GE(p.depth, last.depth) << elo;
    EXPECT_LE(p.second_percent, last.second_percent) << elo;
    EXPECT_GE(p.skill, 1);
    EXPECT_LE(p.skill, 10);
    last = p;
  }
  EXPECT_EQ(PlanForElo(ELO_MAX + 500).nodes, last.nodes);
  EXPECT_EQ(last.second_percent, 0);
}

TEST_F(LinesTest, TheLimitCapsNodesAndDepthForOneSearchOnly) {
  LimitStrength = 1;
  StrengthElo = 1200;
  const StrengthPlan p = PlanForElo(1200);
  NodeLimit = 0;
  MaxSearchDepth = MAX_ITERATION_DEPTH;
  SetBoard(&Current_Board, START_FEN);
  testing::internal::CaptureStdout();
  const MOVE m = Comp();
  fflush(stdout);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(m, NO_MOVE);
  EXPECT_LE(W.Root.GlobalDepth, p.depth + 1);
  // The first iteration always completes; after it the budget holds, give
  // or take the nodes of one root move.
  EXPECT_LE(W.Stats.Nodecount + W.Stats.Qnodes, p.nodes + 20000);
  EXPECT_EQ(NodeLimit, 0u);
  EXPECT_EQ(MaxSearchDepth, MAX_ITERATION_DEPTH);
  EXPECT_EQ(Skill, p.skill);
}

TEST_F(LinesTest, ThreadsHelpersSearchAndTheirNodesAreCounted) {
  SetThreads(2);
  const MOVE best = Search(TWO_PRIZES, 8);
  EXPECT_EQ(best, Move("e4d5"));
  const uint64_t own = W.Stats.Nodecount + W.Stats.Qnodes;
  EXPECT_GT(SearchNodes(), own);  // the helper searched and reported
  // The statistics report prints the sum.
  char line[80];
  snprintf(line, sizeof line, "Total Nodes Searched   : %llu ",
           static_cast<unsigned long long>(SearchNodes()));
  EXPECT_NE(output.find(line), std::string::npos) << output;

  // Back to one thread: no helper is left to count.
  SetThreads(1);
  Search(TWO_PRIZES, 4);
  EXPECT_EQ(SearchNodes(), W.Stats.Nodecount + W.Stats.Qnodes);
}

TEST_F(LinesTest, ThreadsKeepLinesDistinctAndOrdered) {
  SetThreads(3);
  MultiPV = 3;
  const MOVE best = Search(TWO_PRIZES, 6);
  ASSERT_EQ(NLines, 3);
  EXPECT_EQ(best, Lines[0].move);
  EXPECT_EQ(Lines[0].move, Move("e4d5"));
  EXPECT_EQ(Lines[1].move, Move("c2a4"));
  EXPECT_NE(Lines[2].move, Lines[0].move);
  EXPECT_NE(Lines[2].move, Lines[1].move);
  EXPECT_GE(Lines[1].score, Lines[2].score);
}

TEST_F(LinesTest, ThreadsSetKeepsToItsRange) {
  SetThreads(0);
  EXPECT_EQ(::Threads, 1);
  SetThreads(1 << 20);
  EXPECT_EQ(::Threads, MaxThreads());
  EXPECT_GE(MaxThreads(), 2);
}

// Pinned to one CPU of its own set (as under "taskset -c N"), the thread
// may ask for two threads at most, whatever the machine has; every number
// outside 1..2 is clamped with a note that says so.
TEST_F(LinesTest, ThreadsFollowTheCpusThisProcessMayUse) {
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) first++;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableCpus(), 1);
  EXPECT_EQ(MaxThreads(), 2);
  const struct {
    int asked, taken;
    const char *note;
  } cases[] = {
      {1, 1, ""},
      {2, 2, ""},
      {0, 1, "Threads 0 raised to 1"},
      {INT_MIN, 1, "Threads -2147483648 raised to 1"},
      {3, 2, "Threads 3 lowered to 2: at most twice the 1 CPU this process may use"},
      {INT_MAX, 2, "Threads 2147483647 lowered to 2: at most twice the 1 CPU this process may use"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(SetThreads(c.asked), c.note) << c.asked;
    EXPECT_EQ(::Threads, c.taken) << c.asked;
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(UsableCpus(), CPU_COUNT(&all));
  SetThreads(1);
}

// Short searches with 2, 3 and 4 threads over a hundred test positions,
// the table kept from one to the next as in a game.
TEST_F(LinesTest, ThreadsManyShortSearchesEndWithLegalMoves) {
  FILE *f = fopen(CALDRIX_DATA_DIR "/wac.epd", "r");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> fens;
  char text[512];
  while (fens.size() < 100 && fgets(text, sizeof text, f)) {
    std::string fen = text;
    const size_t cut = fen.find(" bm ");
    if (cut != std::string::npos) fens.push_back(fen.substr(0, cut));
  }
  fclose(f);
  ASSERT_EQ(fens.size(), 100u);

  int searches = 0;
  for (const int threads : {2, 3, 4}) {
    SetThreads(threads);
    for (const std::string &fen : fens) {
      const MOVE best = Search(fen.c_str(), 4);
      Board root;
      SetBoard(&root, fen.c_str());
      ASSERT_TRUE(IsLegalMove(&root, best)) << fen << " with " << threads << " threads";
      ASSERT_GE(SearchNodes(), W.Stats.Nodecount + W.Stats.Qnodes);
      searches++;
    }
  }
  EXPECT_EQ(searches, 300);
}

}  // namespace
