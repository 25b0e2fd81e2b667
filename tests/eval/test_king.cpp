/*
 * Checks the king safety score against sums worked out by hand. A FEN and a stage become a board,
 * the full evaluation fills an EvalInfo from it, and only then does KingSafety read that record,
 * return a score from White's side and leave its wing masks and trouble flag behind. Two tests
 * walk tables of positions and compare the returned score; the one between them inspects what is
 * left in the record.
 */
#include <gtest/gtest.h>

#include <string>

#include "eval/control.h"
#include "eval/king.h"
#include "eval/shared.h"
#include "positional_util.h"

namespace {

using evaltest::MirrorFen;
using evaltest::Position;

// A weak White king pulls the result down and a weak Black king pushes it up, so one number can
// hold both: -29 + 7 is White's share plus Black's.
int Safety(const char *fen, int stage) {
  Board b = Position(fen, stage);
  EvalInfo e;
  // Must run before KingSafety on the same e; its own score is dropped.
  my_eval(GameEval, &b, e);  // the counts KingSafety reads
  return KingSafety(&b, e);
}

struct KingCase {
  const char *fen;
  // Set by the row, not just a label: the same men without castling rights score -292 at stages 0
  // and 1 but 11 at stage 2.
  int stage;
  int expected;
  // Often names only the terms that set a row apart from its neighbours. With g2 and h2 bare of
  // pawns but f2 and g2 kept, -54 is 13 + 23 - 45 - 45, the first two terms coming from the snug
  // g1 row.
  const char *why;
};

TEST(KingSafety, HandComputedPositions) {
  // Neighbouring rows change one thing to pin a boundary. The first two differ by the a3 pawn,
  // which lifts Black from 8 points to 9 and gets White's king judged: -12 - 30 - 15 + 23 - 19 =
  // -53. The knight rows start from 24: 24 - 50 = -26, then 24 - 300 = -276.
  const KingCase cases[] = {
      {"4k3/8/8/8/8/8/3ppp2/r3K3 w - -", 3, 0,
       "Black has 8 points: the White king is not judged (nor the Black one)"},
      {"4k3/8/8/8/8/p7/3ppp2/r3K3 w - -", 3, -53,
       "9 points: escape squares -12, three pawns near -100/10 each, king file open -15, "
       "sheltered +23, storm pawn a3 -19"},
      {"r2qk3/8/8/8/8/8/5PPP/6K1 w - -", 2, 24, "snug g1 +13, no escape -12, sheltered +23"},
      {"r2qk3/8/8/8/6P1/7P/5P2/6K1 w - -", 2, -12,
       "one pawn on h3/g2/h2: g4 costs 8 x 2 x 2, h3 8 x 2 x 1"},
      {"r2qk3/8/8/8/6P1/7P/5P2/Q5K1 w - -", 2, -29 + 7,
       "and a weakened king with its queen on a1 -17; the Black king +30 -23"},
      {"r2qk2r/8/8/8/8/5n2/5PPP/6K1 w - -", 2, -26, "knight f3 with bthreat 5: -300 / 6"},
      {"qqqrkr2/8/8/8/8/5n2/5PPP/6K1 w - -", 2, -276,
       "bthreat 11 leaves no positive divisor: the knight counts -300 in full"},
      {"r2qk3/8/8/8/5pp1/8/5PPP/6K1 w - -", 2, 24 - 38, "storm pawns f4, g4: -19 each"},
      {"r2qk3/8/8/8/8/8/5PP1/6K1 w - -", 2, -54,
       "no h-pawn against two heavy pieces: -45, and -45 for a file with no pawn at all"},
      {"r2qk3/8/8/8/1P6/8/P7/1K5Q w - -", 2, -13 + 7,
       "b1 king, one pawn on a3/a2/b2, no fianchetto: b4 costs 8 x 2 x 2, queen away -17"},
      {"3qk3/8/8/8/8/8/3PPP2/4K3 w KQ -", 0, -37, "uncastled with both rights: -12 -25"},
      {"3qk3/8/8/8/8/8/3PPP2/4K3 w - -", 0, -292, "no rights left, one Black queen: -12 -25 -220 -35"},
      {"3qk3/8/8/8/8/8/3PPP2/4K3 w - -", 1, -292, "stage 1 alike"},
      {"3qk3/8/8/8/8/8/3PPP2/4K3 w - -", 2, -12 + 23,
       "stage 2: not uncastled but sheltered on the queen side"},
      {"3qk3/8/8/8/8/8/3PPP2/4K3 w K -", 0, -172, "king side right only, bare wing: -45 x 3"},
      {"3qk3/8/8/8/8/8/3PPP2/4K3 w Q -", 0, -172, "queen side right only, bare wing: -45 x 3"},
      {"3qk3/8/8/8/8/7P/3PPP1P/4K3 w K -", 0, -82, "two pawns on h3/g2/h2: only the first -45"},
      {"3qk3/8/8/8/8/8/5PPP/5K1R w - -", 2, -35, "rook h1 shut in by the king on f1, late"},
      {"3qk3/8/8/8/8/8/5PPP/5K1R w K -", 1, -25, "shut-in rook, a castling right left"},
      {"3qk3/8/8/8/8/8/5PPP/5K1R w - -", 1, -255, "shut-in rook, no right left"},
      {"3qk3/8/8/8/8/8/5PP1/5K1R w - -", 2, -125, "shut-in rook and no h-pawn at all: -35 -45 -45"},
      {"5k1r/5pp1/8/8/8/8/8/3QK3 w - -", 2, 125, "Black's shut-in rook, mirrored"},
      {"3qk3/8/8/8/8/4K3/3P4/8 w - -", 2, -30,
       "king on e3: 2 x 2 - 20, pawn d2 beside it +16, open file -30"},
      {"3qk3/8/8/8/8/4K3/3P4/8 w - -", 0, -285, "and -255 for a king that has walked in the opening"},
      {"3qk3/8/8/8/8/8/6K1/8 w - -", 2, -30, "g2 is exempt from the walking-king term"},
      {"3qk3/8/8/8/8/8/5K2/8 w - -", 2, -48, "f2 is not: 2 - 20"},
      {"8/6k1/8/8/8/8/8/3QK3 w - -", 2, 30, "g7 is exempt for Black"},
      {"8/5k2/8/8/8/8/8/3QK3 w - -", 2, 52, "Black king f7: 20 + 2 x 1, open file +30"},
  };
  for (const KingCase &c : cases)
    EXPECT_EQ(Safety(c.fen, c.stage), c.expected) << c.fen << " stage " << c.stage << ": " << c.why;
}

TEST(KingSafety, WingsAndTrouble) {
  Board b = Position("r2qk3/8/8/8/8/8/5PPP/6K1 w - -", 2);
  EvalInfo e;
  my_eval(GameEval, &b, e);
  KingSafety(&b, e);
  EXPECT_EQ(e.wkingside, FileGMask | FileHMask);
  EXPECT_EQ(e.bkingside, BITBOARD{0});  // White's 3 points leave the Black king unjudged
  EXPECT_EQ(e.king_in_trouble, 0);

  // The same e is used again without being cleared, so the later wing checks also prove that a
  // mask from an earlier position does not linger.
  b = Position("r2qk2r/8/8/8/8/5n2/5PPP/6K1 w - -", 2);
  my_eval(GameEval, &b, e);
  KingSafety(&b, e);
  EXPECT_EQ(e.king_in_trouble, 1);

  // A king on e1 that is sheltered takes the queen's wing; one that walked
  // takes none.
  b = Position("r2qk3/8/8/8/8/8/3PPP2/4K3 w - -", 2);
  my_eval(GameEval, &b, e);
  KingSafety(&b, e);
  EXPECT_EQ(e.wkingside, FileAMask | FileBMask);
  b = Position("r2qk3/8/8/8/8/4K3/3PPP2/8 w - -", 2);
  my_eval(GameEval, &b, e);
  KingSafety(&b, e);
  EXPECT_EQ(e.wkingside, BITBOARD{0});
}

struct MirrorCase {
  const char *fen;
  int stage;
  // Both are scores from White's side, so symmetric rules would make mirrored equal to
  // -white_view.
  int white_view, mirrored;
  const char *why;
};

// Where the Black king's rules are not White's mirror, a position and its
// colour mirror do not score exact negatives.
TEST(KingSafety, BlackRulesThatAreNotWhitesMirror) {
  // Each gap can be traced. No rights: 292 - 25 = 267. One right: 82 - 25 + 45 = 102. Walking king
  // two rows up: White gets 2 x 2 - 20 = -16, Black 20 + 2 x 2 = 24, hence 24 - 16 + 30 = 38.
  // Fianchetto: -43 + 17 = -26.
  const MirrorCase cases[] = {
      {"3qk3/8/8/8/8/8/3PPP2/4K3 w KQ -", 0, -37, 37, "both rights: the one symmetric case"},
      {"3qk3/8/8/8/8/8/3PPP2/4K3 w - -", 0, -292, 267,
       "no rights: Black's king lacks the -25 uncastled term"},
      {"3qk3/8/8/8/8/7P/3PPP1P/4K3 w K -", 0, -82, 102,
       "one right: no 25 for Black, and its open-wing test is made despite two cover pawns"},
      {"3qk3/8/8/8/8/4K3/3P4/8 w - -", 2, -30, 38, "walking king: 20 + 2 x row for Black"},
      {"r2qk3/8/8/8/8/1P6/P7/1K5Q w - -", 2, 43, -26,
       "queen side fianchetto: Black's weakness counts at once and brings the queen term"},
  };
  for (const MirrorCase &c : cases) {
    EXPECT_EQ(Safety(c.fen, c.stage), c.white_view) << c.fen << ": " << c.why;
    // Held in a named string because Safety takes a bare pointer, and the failure message prints
    // it too.
    const std::string mirror = MirrorFen(c.fen);
    EXPECT_EQ(Safety(mirror.c_str(), c.stage), c.mirrored) << mirror << ": " << c.why;
  }
}

}  // namespace
