#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "moves_test_util.h"

using namespace movetest;

namespace {

TEST(Perft, SuiteCountsWithinBudget) {
  const std::vector<PerftLine> suite = LoadPerftSuite();
  ASSERT_EQ(suite.size(), 26u) << "perft.epd not found or changed";
  int64_t total = 0;
  for (const PerftLine &line : suite) {
    ASSERT_FALSE(line.counts.empty()) << line.fen;
    const size_t depth = DepthWithinBudget(line.counts);
    Board b = FromFen(line.fen.c_str());
    const Board before = b;
    EXPECT_EQ(CountMoves(&b, static_cast<int>(depth), 1), line.counts[depth - 1])
        << line.fen << " depth " << depth;
    EXPECT_EQ(BoardDiff(before, b), "") << line.fen;
    total += line.counts[depth - 1];
  }
  EXPECT_GT(total, 0);
}

// Dots at the top level only, one per legal move, and none when there is no
// legal move; depth 0 counts like depth 1.
TEST(Perft, DotsAndDegenerateDepths) {
  struct Case {
    const char *fen;
    int depth;
    int64_t count;
    const char *dots;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 2, 400, "...................."},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 20, "...................."},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", -3, 20, "...................."},
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 3, 0, ""},                                   // stalemate
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -", 2, 0, ""},  // mated
  };
  for (const Case &c : cases) {
    Board b = FromFen(c.fen);
    testing::internal::CaptureStdout();
    const int64_t n = CountMoves(&b, c.depth, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.dots) << c.fen;
    EXPECT_EQ(n, c.count) << c.fen << " depth " << c.depth;
  }
}

// Castling through an attacked square is not counted; without the rook on
// its corner it is not even generated.
TEST(Perft, CastlingLegalityInCounts) {
  // The bishop on c4 covers d3, e2 and f1: of the 15 pseudo-legal moves
  // (5 king steps, 9 rook moves, O-O) Ke2, Kf1 and O-O are illegal.
  Board b = FromFen("4k3/8/8/8/2b5/8/8/4K2R w K -");
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&b, WHITE, list);
  ASSERT_EQ(end - list, 15);
  EXPECT_EQ(end[-1], CASTLE_WK);
  EXPECT_EQ(IsLegalCastle(&b, CASTLE_WK), 0);
  EXPECT_EQ(CountMoves(&b, 1, 1), 12);

  Board norook = FromFen("4k3/8/8/8/8/8/8/4K2N w K -");
  end = GenerateMoves(&norook, WHITE, list);
  for (MOVE *p = list; p < end; p++) EXPECT_FALSE(IsCastle(*p)) << MoveText(*p);
}

std::string Printed(MOVE m, int pad) {
  FILE *f = tmpfile();
  if (!f) return "<no tmpfile>";
  PrintMove(m, pad, f);
  rewind(f);
  char buf[64] = {0};
  const size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  return std::string(buf, n);
}

TEST(PrintMove, NotationAndPadding) {
  struct Case {
    MOVE m;
    int pad;
    const char *text;
  } cases[] = {
      {CASTLE_WK, 1, "O-O  "},    {CASTLE_WK, 0, "O-O"},       {CASTLE_WQ, 1, "O-O-O "},
      {CASTLE_BQ, 0, "O-O-O"},    {CASTLE_BK, 1, "O-O  "},     {Mv("e7e8q"), 0, "e7e8q"},
      {Mv("e7e8q"), 1, "e7e8q "}, {Mv("a2a1n"), 0, "a2a1n"},   {Mv("b7c8r"), 1, "b7c8r "},
      {Mv("g2g1b"), 0, "g2g1b"},  {Mv("e2e4"), 1, "e2e4 "},    {Mv("a8h1"), 0, "a8h1"},
      {Mv("e5d6") + MOVE_EP, 0, "e5d6"},                       {NO_MOVE, 1, ""},
      {NO_MOVE, 0, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(Printed(c.m, c.pad), c.text) << c.m;
}

}  // namespace
