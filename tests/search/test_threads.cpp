// Searching with helper threads: the main thread's move stays sound, the
// reports count every thread, and many short threaded searches over varied
// positions each end with a legal move (the ThreadSanitizer build runs these).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "caldrix.h"
#include "moves/moveparse.h"
#include "moves/moves.h"
#include "search/comp.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/time.h"

namespace {

class Threads : public testing::Test {
 protected:
  void SetUp() override {
    saved = Params;
    Params.test = 0;
    Params.movetime = 60.0f;
    Params.wskill = Params.bskill = 10;
    XBoard = 0;
    UCI = 0;
    Post = 0;
    BookON = 0;
    TBON = 0;
    AutoMove = 0;
    FreeHash();
  }
  void TearDown() override {
    SetThreads(1);
    MultiPV = 1;
    MaxSearchDepth = MAX_ITERATION_DEPTH;
    FreeHash();
    Params = saved;
    BookON = 1;
    TBON = 1;
    Post = 1;
    SetBoard(&Current_Board, START_FEN);
  }

  MOVE Search(const char *fen, int depth) {
    SetBoard(&Current_Board, fen);
    MaxSearchDepth = depth;
    Params.depth = depth;
    testing::internal::CaptureStdout();
    const MOVE m = Comp();
    fflush(stdout);
    output = testing::internal::GetCapturedStdout();
    return m;
  }

  SearchParams saved;
  std::string output;
};

// White wins the queen with exd5, a rook with Bxa4; everything else loses.
const char *const TWO_PRIZES = "7k/6pp/8/3q4/r3P3/7P/2B2PP1/6K1 w - -";

TEST_F(Threads, HelpersSearchAndTheirNodesAreCounted) {
  SetThreads(2);
  const MOVE best = Search(TWO_PRIZES, 8);
  EXPECT_EQ(best, ParseMove("e4d5", Current_Board, 0));
  const uint64_t own = Stats.Nodecount + Stats.Qnodes;
  EXPECT_GT(SearchNodes(), own);  // the helper searched and reported
  // The statistics report prints the sum.
  char line[80];
  snprintf(line, sizeof line, "Total Nodes Searched   : %llu ",
           static_cast<unsigned long long>(SearchNodes()));
  EXPECT_NE(output.find(line), std::string::npos) << output;

  // Back to one thread: no helper is left to count.
  SetThreads(1);
  Search(TWO_PRIZES, 4);
  EXPECT_EQ(SearchNodes(), Stats.Nodecount + Stats.Qnodes);
}

TEST_F(Threads, LinesStayDistinctAndOrdered) {
  SetThreads(3);
  MultiPV = 3;
  const MOVE best = Search(TWO_PRIZES, 6);
  ASSERT_EQ(NLines, 3);
  EXPECT_EQ(best, Lines[0].move);
  EXPECT_EQ(Lines[0].move, ParseMove("e4d5", Current_Board, 0));
  EXPECT_EQ(Lines[1].move, ParseMove("c2a4", Current_Board, 0));
  EXPECT_NE(Lines[2].move, Lines[0].move);
  EXPECT_NE(Lines[2].move, Lines[1].move);
  EXPECT_GE(Lines[1].score, Lines[2].score);
}

TEST_F(Threads, SetThreadsKeepsToItsRange) {
  SetThreads(0);
  EXPECT_EQ(::Threads, 1);
  SetThreads(1 << 20);
  EXPECT_EQ(::Threads, MaxThreads());
  EXPECT_GE(MaxThreads(), 2);
}

// Short searches with 2, 3 and 4 threads over a hundred test positions,
// the table kept from one to the next as in a game.
TEST_F(Threads, ManyShortSearchesEndWithLegalMoves) {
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
      ASSERT_GE(SearchNodes(), Stats.Nodecount + Stats.Qnodes);
      searches++;
    }
  }
  EXPECT_EQ(searches, 300);
}

}  // namespace
