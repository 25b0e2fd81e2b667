// The Syzygy tables in the search: the root filter keeps the engine on the
// table's shortest way to a won ending's next zeroing move, and the probes
// below the root count into the worker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/record.h"
#include "moves/checks.h"
#include "moves/moveparse.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "pers/pers.h"
#include "search/comp.h"
#include "search/root.h"
#include "search/worker.h"
#include "tb/probe.h"
#include "tb/syzygy.h"

namespace {

const std::string TABLES = CALDRIX_DATA_DIR "/syzygy";

void Quiet(const char *) {}

class SyzygySearch : public testing::Test {
 protected:
  void SetUp() override {
    SyzygyMessage = Quiet;
    snprintf(SyzygyPath, NAME_SIZE, "%s", TABLES.c_str());
    ASSERT_EQ(InitSyzygy(SyzygyPath), 4);
    TBON = 0;  // the Syzygy tables alone
  }

  // The engine's move in fen after the game's `moves`, at a shallow depth;
  // without a fen, in the game as it stands.
  static MOVE Play(const char *fen, int depth, std::vector<const char *> moves) {
    if (fen) {
      SetBoard(&Current_Board, fen);
      ClearRecord(Current_Board);
    }
    for (const char *text : moves) {
      const MOVE m = ParseMove(text, Current_Board, 0);
      EXPECT_NE(m, NO_MOVE) << text;
      AppendMove(m);
    }
    Params.depth = depth;
    MaxSearchDepth = depth;
    Params.movetime = 5.0f;
    testing::internal::CaptureStdout();
    const MOVE m = Comp();
    testing::internal::GetCapturedStdout();
    return m;
  }
};

// The table's result and distance to zeroing of b, the side to move's view.
void Rate(const Board &b, int *wdl, int *dtz) {
  Board copy = b;
  ASSERT_TRUE(ProbeSyzygyDTZ(&copy, 0, wdl, dtz));
}

// The engine's move from Current_Board keeps the win: the opponent is lost
// afterwards. Returns the distance to zeroing after it (the loser's, > 0).
int CheckKeepsWin(MOVE m, const char *fen) {
  EXPECT_NE(m, NO_MOVE) << fen;
  if (m == NO_MOVE) return 1000;
  Board after = Current_Board;
  DoMove(&after, m);
  int wdl = 0, dtz = 0;
  Rate(after, &wdl, &dtz);
  EXPECT_EQ(wdl, SYZYGY_LOSS) << fen;
  EXPECT_GT(MainWorker.Stats.TBHits, 0) << fen;
  return -dtz;
}

// From won KRvK positions (either side to move) a shallow search keeps the
// win. Once a position has repeated, the root keeps only the moves on the
// table's shortest way to the next capture or mate, so the engine cannot
// shuffle on: each move brings the distance to zeroing down.
TEST_F(SyzygySearch, RootFilterKeepsTheWinAndMakesProgressAfterARepetition) {
  const char *fens[] = {
      "8/8/8/4k3/8/8/8/R3K3 w - - 0 1", "8/8/2k5/8/8/8/5R2/6K1 w - - 0 1",
      "8/8/8/8/3k4/8/6R1/K7 w - - 0 1", "8/8/8/3k4/8/8/r7/6K1 b - - 0 1",
      "8/2k5/8/8/8/3r4/8/5K2 b - - 0 1", "6k1/8/8/8/8/8/8/R5K1 w - - 0 1",
  };
  for (const char *fen : fens) {
    Board b;
    SetBoard(&b, fen);
    int wdl = 0, dtz = 0;
    Rate(b, &wdl, &dtz);
    ASSERT_EQ(wdl, SYZYGY_WIN) << fen;
    const MOVE m = Play(fen, 2, {});
    SetBoard(&Current_Board, fen);
    CheckKeepsWin(m, fen);
  }

  // Both kings step away and back: the position repeats.
  const char *fen = "8/8/8/4k3/8/8/8/R3K3 w - - 0 1";
  Board b;
  SetBoard(&b, fen);
  int wdl = 0, dtz = 0;
  Rate(b, &wdl, &dtz);
  const MOVE m = Play(fen, 2, {"e1f1", "e5d5", "f1e1", "d5e5"});
  EXPECT_LT(CheckKeepsWin(m, fen), dtz);
}

// Won KQvKR and KRvK endings, the stronger side White or Black, to move or
// not (the positions scripts/tb-conversion plays), each played out by the
// engine against itself with the tables on both sides at a fixed shallow
// depth: the stronger side mates within 60 moves. A search that may pick
// any winning move wanders at this depth until the fifty-move count forces
// it on (KQvKR took 50 moves to win the rook); a filter that lets a win
// slip, or a table score that loses its distance, stalls the game too.
TEST_F(SyzygySearch, WonEndingsAreMatedAgainstItsOwnBestDefence) {
  constexpr int MAX_MOVES_EACH = 60;
  std::ifstream in(CALDRIX_DATA_DIR "/syzygy-conversion.epd");
  std::vector<std::string> fens;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) fens.push_back(line);
  ASSERT_EQ(fens.size(), 10u);
  for (const std::string &fen : fens) {
    Board b;
    SetBoard(&b, fen.c_str());
    int wdl = 0, dtz = 0;
    Rate(b, &wdl, &dtz);
    ASSERT_TRUE(wdl == SYZYGY_WIN || wdl == SYZYGY_LOSS) << fen;
    const int loser = wdl == SYZYGY_WIN ? 1 - b.side : b.side;

    SetBoard(&Current_Board, fen.c_str());
    ClearRecord(Current_Board);
    int plies = 0;
    while (plies < 2 * MAX_MOVES_EACH && CountMoves(&Current_Board, 1, 1) > 0) {
      const MOVE m = Play(nullptr, 3, {});
      ASSERT_NE(m, NO_MOVE) << fen << " after " << plies << " plies";
      AppendMove(m);
      plies++;
    }
    EXPECT_EQ(CountMoves(&Current_Board, 1, 1), 0) << fen << ": no mate in " << plies << " plies";
    EXPECT_TRUE(InCheck(&Current_Board, Current_Board.side)) << fen << ": stalemate";
    EXPECT_EQ(Current_Board.side, loser) << fen;
  }
}

}  // namespace
