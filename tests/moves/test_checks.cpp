#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "moves_test_util.h"

using namespace movetest;

namespace {

const char *const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(InCheck, AttackerTypes) {
  struct Case {
    const char *fen;
    int white;
    int black;
  } cases[] = {
      {kStart, 0, 0},
      {"4r2k/8/8/8/8/8/8/4K3 w - -", ROOK, 0},
      {"4q2k/8/8/8/8/8/8/4K3 w - -", QUEEN, 0},
      {"4r2k/8/8/8/4P3/8/8/4K3 w - -", 0, 0},
      {"7k/8/8/8/8/5n2/8/4K3 w - -", KNIGHT, 0},
      {"7k/8/8/8/8/8/3p4/4K3 w - -", PAWN, 0},
      {"8/8/8/8/8/8/4k3/4K3 w - -", KING, KING},
      {"r3K2k/8/8/8/8/8/8/8 w - -", ROOK, 0},
      {"7k/8/8/8/8/8/8/q3K3 w - -", QUEEN, 0},
      {"7k/8/8/b7/8/8/8/4K3 w - -", BISHOP, 0},
      {"7k/8/8/8/8/8/8/4K2b w - -", 0, 0},
      {"4k3/4p3/8/8/8/8/8/4R1K1 b - -", 0, 0},
      {"4k3/3P4/8/8/8/8/8/4K3 b - -", 0, PAWN},
      {"4k3/8/8/1B6/8/8/8/4K3 b - -", 0, BISHOP},
      {"4k3/8/5N2/8/8/8/8/4K3 b - -", 0, KNIGHT},
      {"4k3/8/8/8/8/8/8/4Q1K1 b - -", 0, QUEEN},
      // The rank is looked at before the file.
      {"4q3/8/8/8/8/8/8/r3K2k w - -", ROOK, 0},
      {"4r3/8/8/8/8/8/8/q3K2k w - -", QUEEN, 0},
      // Pawns behind a king on its last two ranks are not looked at.
      {"3p4/4K3/8/8/8/8/8/7k w - -", 0, 0},
      {"7K/8/8/8/8/8/4k3/3P4 w - -", 0, 0},
  };
  for (const Case &c : cases) {
    const Board b = FromFen(c.fen);
    EXPECT_EQ(InCheck(&b, WHITE), c.white) << c.fen;
    EXPECT_EQ(InCheck(&b, BLACK), c.black) << c.fen;
  }
}

TEST(GivesCheck, DirectAndDiscovered) {
  struct Case {
    const char *fen;
    MOVE m;
    int check;
  } cases[] = {
      // The bishop gives no check itself; the rook behind it does.
      {"4k3/8/8/8/4B3/8/8/4R1K1 w - -", Mv("e4d3"), ROOK},
      {"4k3/8/8/8/4B3/8/8/4Q1K1 w - -", Mv("e4d3"), QUEEN},
      {"4k3/8/8/8/8/8/4K3/4R3 w - -", Mv("e2d3"), ROOK},         // a king uncovers
      {"7k/8/8/8/3N4/8/1Q6/4K3 w - -", Mv("d4f3"), QUEEN},       // along a diagonal
      {"7k/8/8/8/3N4/8/1B6/4K3 w - -", Mv("d4f3"), BISHOP},
      {"k7/8/2N5/8/8/8/8/4K2R w - -", Mv("c6b8"), 0},            // nothing behind
      {"4k3/8/8/8/4R3/8/8/4R1K1 w - -", Mv("e4e5"), ROOK},       // both: the mover
      {"3k4/1P6/8/8/8/8/8/4K3 w - -", Mv("b7b8q"), QUEEN},
      {"3k4/1P6/8/8/8/8/8/4K3 w - -", Mv("b7b8r"), ROOK},
      {"3k4/1P6/8/8/8/8/8/4K3 w - -", Mv("b7b8n"), 0},
      {"8/1P1k4/8/8/8/8/8/4K3 w - -", Mv("b7b8n"), KNIGHT},
      {"8/1P6/3k4/8/8/8/8/4K3 w - -", Mv("b7b8n"), 0},
      {"8/1P6/2k5/8/8/8/8/4K3 w - -", Mv("b7b8n"), KNIGHT},
      {"4k3/8/8/8/8/5p2/8/4K3 b - -", Mv("f3f2"), PAWN},
      {"4k3/8/8/8/3P4/8/8/4K3 w - -", Mv("d4d5"), 0},
      {"8/4k3/8/3P4/8/8/8/4K3 w - -", Mv("d5d6"), PAWN},
      {"5k2/8/8/8/8/8/8/4K2R w K -", CASTLE_WK, ROOK},
      {"8/8/8/k2pP2R/8/8/8/4K3 w - d6", Mv("e5d6") + MOVE_EP, ROOK},  // both pawns leave the rank
      {"4k3/8/8/8/8/8/8/R3K3 w Q -", CASTLE_WQ, 0},
  };
  for (const Case &c : cases) {
    Board b = FromFen(c.fen);
    DoMove(&b, c.m);
    EXPECT_EQ(GivesCheck(&b, c.m), c.check) << c.fen << " " << MoveText(c.m);
  }
}

Board AfterMoves(const char *fen, std::initializer_list<const char *> moves) {
  Board b = FromFen(fen);
  for (const char *m : moves) DoMove(&b, Mv(m));
  return b;
}

TEST(InCM, FoolsAndScholarsMate) {
  Board fool = AfterMoves(kStart, {"f2f3", "e7e5", "g2g4", "d8h4"});
  EXPECT_EQ(InCheck(&fool, WHITE), QUEEN);
  EXPECT_EQ(GivesCheck(&fool, Mv("d8h4")), QUEEN);
  EXPECT_EQ(InCM(&fool, QUEEN), 1);

  Board scholar = AfterMoves(kStart, {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"});
  EXPECT_EQ(GivesCheck(&scholar, Mv("h5f7")), QUEEN);
  const Board before = scholar;
  EXPECT_EQ(InCM(&scholar, QUEEN), 1);
  EXPECT_EQ(BoardDiff(before, scholar), "");

  // Without the bishop on c4 the king takes the queen.
  Board early = AfterMoves(kStart, {"e2e4", "e7e5", "d1h5", "b8c6", "h5f7"});
  EXPECT_EQ(InCM(&early, QUEEN), 0);
}

TEST(InCM, EscapeKinds) {
  struct Case {
    const char *fen;
    int mated;
  } cases[] = {
      {"6rk/5Npp/8/8/8/8/8/6K1 b - -", 1},       // smothered
      {"6rk/5Npp/8/7b/8/8/8/6K1 b - -", 0},      // Bxf7
      {"5r1k/5Npp/8/8/8/8/8/6K1 b - -", 0},      // Kg8 or Rxf7
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 1},      // back rank
      {"R5k1/4nppp/8/8/8/8/8/6K1 b - -", 0},     // Nc8 interposes
      {"R5k1/5ppp/8/8/8/8/7K/1r6 b - -", 0},     // Rb8 interposes
      {"R5k1/3n1ppp/8/8/8/8/8/6K1 b - -", 0},    // Nb8 or Nf8
      {"R5k1/3n2pp/8/8/8/8/B7/6K1 b - -", 1},    // double check: no interposition helps
      {"7k/8/8/8/8/8/8/4K2R b - -", 0},
  };
  for (const Case &c : cases) {
    Board b = FromFen(c.fen);
    const int checker = InCheck(&b, b.side);
    ASSERT_NE(checker, 0) << c.fen;
    const Board before = b;
    EXPECT_EQ(InCM(&b, checker), c.mated) << c.fen;
    EXPECT_EQ(BoardDiff(before, b), "") << c.fen;
    EXPECT_EQ(InCM(&b, -checker), c.mated) << c.fen;  // the sign does not matter
  }
}

// Over the suite trees: a legal move gives check exactly when the opponent's
// king is attacked afterwards; a checked side is mated exactly when it has
// no legal move; and the check evasions hold every legal reply.
void CrossCheck(Board *b, int depth, const std::string &line) {
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(b, b->side, list);
  for (MOVE *p = list; p < end; p++) {
    const int mover = b->side;
    if (IsCastle(*p) && !IsLegalCastle(b, *p)) continue;
    const UNDO u = DoMove(b, *p);
    if (InCheck(b, mover) == 0) {
      const std::string here = line + " " + MoveText(*p);
      const int attacked = InCheck(b, b->side);
      ASSERT_EQ(GivesCheck(b, *p) != 0, attacked != 0) << here;
      if (attacked) {
        const int64_t replies = CountMoves(b, 1, 1);
        ASSERT_EQ(InCM(b, attacked), replies == 0 ? 1 : 0) << here;
        MOVE evasions[MAX_MOVES];
        MOVE *eend = GenerateCheckEvasions(b, b->side, evasions, attacked);
        std::set<MOVE> legal;
        for (MOVE *e = evasions; e < eend; e++) {
          const UNDO eu = DoMove(b, *e);
          if (InCheck(b, 1 - b->side) == 0) legal.insert(*e);
          UndoMove(b, *e, eu);
        }
        ASSERT_EQ(static_cast<int64_t>(legal.size()), replies) << here;
      }
      if (depth > 1) CrossCheck(b, depth - 1, here);
    }
    UndoMove(b, *p, u);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// The debug build checks every make and unmake besides; two plies suffice.
#ifdef DEBUG
constexpr int kCrossCheckDepth = 2;
#else
constexpr int kCrossCheckDepth = 3;
#endif

TEST(Checks, AgreeWithLegalMovesOverSuiteTrees) {
  const std::vector<PerftLine> suite = LoadPerftSuite();
  ASSERT_FALSE(suite.empty());
  for (const PerftLine &line : suite) {
    Board b = FromFen(line.fen.c_str());
    CrossCheck(&b, kCrossCheckDepth, line.fen);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
