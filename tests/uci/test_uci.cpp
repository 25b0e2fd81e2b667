// The UCI front end's reading of "go": the book rule and "searchmoves".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "caldrix.h"
#include "moves/moves.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/time.h"
#include "search/worker.h"
#include "uci/output.h"
#include "uci/uci.h"

namespace {

// Drives "go" parsing, the info reports and the time checks through the engine's globals rather
// than through a running search. A case puts the start position in Current_Board, hands an
// argument string to ParseGo, then reads Go or the captured standard output. The timing cases set
// the global start back from the present clock, so a minute can pass without waiting. Params
// outlives a case, so those that change it put it back.
Worker &W = MainWorker;  // the root driver's worker, which the cases drive

// Runs of spaces yield no empty words, and an empty text yields no words at all, which is how a
// bare "go" reaches ParseGo.
std::vector<std::string> Split(const std::string &text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find(' ', at);
    const size_t stop = end == std::string::npos ? text.size() : end;
    if (stop > at) words.push_back(text.substr(at, stop - at));
    at = stop + 1;
  }
  return words;
}

// Returns a copy of the global Go, so a later parse leaves an earlier result alone. The output is
// captured even when said is null, which keeps refusals out of the test log.
GoLimits Parsed(const std::string &args, std::string *said = nullptr) {
  testing::internal::CaptureStdout();
  ParseGo(Split(args));
  const std::string out = testing::internal::GetCapturedStdout();
  if (said) *said = out;
  return Go;
}

TEST(UciGo, TheBookAnswersOnlyClockedGameSearches) {
  SetBoard(&Current_Board, START_FEN);
  struct Case {
    const char *args;
    bool book;
  };
  // A clock for either side or a move time lets the book answer, unless a depth, node, mate,
  // infinite or searchmoves limit comes with it. Increments alone do not count as a clock.
  const Case cases[] = {
      {"wtime 60000 btime 60000 winc 100 binc 100", true},
      {"btime 5000", true},
      {"movetime 1000", true},
      {"ponder wtime 60000 btime 60000", true},
      {"wtime 60000 btime 60000 movestogo 20", true},
      {"", false},
      {"infinite", false},
      {"depth 3", false},
      {"nodes 10000", false},
      {"mate 2", false},
      {"wtime 60000 btime 60000 depth 6", false},
      {"movetime 1000 nodes 500", false},
      {"wtime 60000 btime 60000 infinite", false},
      {"wtime 60000 btime 60000 searchmoves e2e4 d2d4", false},
      {"winc 100 binc 100", false},
  };
  for (const Case &c : cases) EXPECT_EQ(UciBookAllowed(Parsed(c.args)), c.book) << c.args;
}

TEST(UciGo, SearchmovesKeepsTheLegalMovesOnce) {
  SetBoard(&Current_Board, START_FEN);
  struct Case {
    const char *args;
    std::vector<const char *> kept;
    bool refused;  // an info string names a move that is not legal
  };
  // e7e5 is Black's move with White to play, so it is refused and leaves the same empty list as no
  // searchmoves at all; only the message tells them apart.
  const Case cases[] = {
      {"searchmoves e2e4", {"e2e4"}, false},
      {"depth 3 searchmoves g1f3 e2e4 d2d4", {"g1f3", "e2e4", "d2d4"}, false},
      {"searchmoves e2e4 e2e4 d2d4 depth 2", {"e2e4", "d2d4"}, false},
      {"searchmoves e2e5 e2e4", {"e2e4"}, true},
      {"searchmoves e7e5", {}, true},
      {"searchmoves", {}, false},
      {"infinite", {}, false},
  };
  for (const Case &c : cases) {
    std::string said;
    const GoLimits go = Parsed(c.args, &said);
    // Must stop the case on a mismatch, since the loop below indexes kept by the parsed count.
    ASSERT_EQ(go.nsearchmoves, static_cast<int>(c.kept.size())) << c.args;
    for (int i = 0; i < go.nsearchmoves; i++) EXPECT_EQ(UciMoveText(go.searchmoves[i]), c.kept[i]);
    EXPECT_EQ(said.find("not a legal move") != std::string::npos, c.refused) << said;
  }
  // The words after the moves are still read.
  EXPECT_EQ(Parsed("searchmoves e2e4 e2e4 d2d4 depth 2").depth, 2);
}

TEST(UciInfo, TheMoveBeingSearchedIsShownAfterTheFirstSecond) {
  SetBoard(&Current_Board, START_FEN);
  MOVE list[MAX_MOVES];
  GenerateMoves(&Current_Board, Current_Board.side, list);
  const MOVE m = list[0];
  W.Root.GlobalDepth = 7;
  struct Case {
    int ago_ms;
    bool shown;
  };
  for (const Case c : {Case{0, false}, Case{900, false}, Case{1100, true}, Case{60000, true}}) {
    const TimeStamp now = ReadClock();
    // Going through whole milliseconds keeps the remainder from turning negative: 100 s and 200 ms
    // less 900 is 99300, stored as 99 s and 300 ms.
    const int64_t ms = now.time * 1000 + now.millitm - c.ago_ms;
    start = {ms / 1000, static_cast<int>(ms % 1000)};
    testing::internal::CaptureStdout();
    UciCurrentMove(m, 3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.shown ? "info depth 7 currmove " + UciMoveText(m) + " currmovenumber 3\n" : "")
        << c.ago_ms;
  }
}

TEST(UciInfo, HashFullSamplesTheFirstSlotsOfBothTables) {
  const int saved = Params.hash;
  Params.hash = 12;  // thousands of slots: the sample is 500 of each table
  FreeHash();
  EXPECT_EQ(HashFull(), 0);  // no tables yet
  SetupHash();
  EXPECT_EQ(HashFull(), 0);
  HashEntry used{};
  used.depth = 8;
  // With 1000 slots sampled in all, each used one adds one to the per-mille figure: 250 here, then
  // 500 more from the other table make 750.
  for (int i = 0; i < 250; i++) WriteSlot(TableW[i], used);
  EXPECT_EQ(HashFull(), 250);
  used.depth = 1;
  for (int i = 0; i < 500; i++) WriteSlot(TableB[i], used);
  EXPECT_EQ(HashFull(), 750);
  used.depth = 8;
  WriteSlot(TableW[600], used);  // beyond the sample
  EXPECT_EQ(HashFull(), 750);
  FreeHash();
  Params.hash = saved;
}

// "go movetime" is spent whole, less Move Overhead: an iteration starts while
// time is left (a stop at two thirds would waste it), and the search stops
// when the time is up; clocks keep their own plan.
TEST(UciGo, AMoveTimeIsSpentWholeAndNeverExceeded) {
  SetBoard(&Current_Board, START_FEN);
  const SearchParams saved = Params;
  struct Case {
    float elapsed;
    int go_on, stop;
  };
  // The 0.7 row lies just past two thirds of the time. The last two rows straddle the limit, so
  // they rely on the overhead: 10 ms, say, would put it at 0.99 s.
  const Case cases[] = {{0.5f, 1, 0}, {0.7f, 1, 0}, {0.95f, 1, 0}, {0.995f, 0, 1}};
  Parsed("movetime 1000");
  SetLimits();
  EXPECT_EQ(ExactMoveTime, 1);
  EXPECT_FLOAT_EQ(Params.movetime, (1000 - MoveOverheadMs) / 1000.0f);
  W.Stats.Nodecount = 5000;
  W.Root.GlobalDepth = 5;
  Params.depth = 2;
  Params.test = 0;
  W.AbortFlag = 0;
  for (const Case &c : cases) {
    const TimeStamp now = ReadClock();
    const int64_t ms = now.time * 1000 + now.millitm - static_cast<int64_t>(c.elapsed * 1000.0f);
    start = {ms / 1000, static_cast<int>(ms % 1000)};
    // Set afresh for each row, so that no row depends on what the calls before it left behind.
    Gift = 0.0f;
    MaxTime = Params.movetime;
    EXPECT_EQ(ContinueSearch(10, 6), c.go_on) << c.elapsed;
    EXPECT_EQ(CheckTime(1, 10), c.stop) << c.elapsed;
  }
  Parsed("wtime 60000 btime 60000");
  SetLimits();
  EXPECT_EQ(ExactMoveTime, 0);
  W.Stats.Nodecount = 0;
  // Undoes both the direct writes above and what SetLimits stored; UseClocks lies outside Params
  // and is cleared separately.
  Params = saved;
  UseClocks = 0;
}

}  // namespace
