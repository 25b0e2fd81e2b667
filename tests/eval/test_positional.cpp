#include <gtest/gtest.h>

#include <string>

#include "board/bits.h"
#include "eval/control.h"
#include "eval/king.h"
#include "eval/passed.h"
#include "eval/pawns.h"
#include "eval/shared.h"
#include "pers/pers.h"
#include "positional_util.h"

namespace {

using evaltest::MirrorFen;
using evaltest::OwnTerms;
using evaltest::Position;

struct TermCase {
  const char *fen;
  int stage;
  int expected;  // my_eval without the king and pawn scorers
  const char *why;
};

TEST(Positional, StartPositionScoresZeroInEveryScorer) {
  Board b = Position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  ASSERT_EQ(b.gamestage, 0);
  EvalInfo e;
  EXPECT_EQ(my_eval(GameEval, &b, e), 0);
  EXPECT_EQ(KingSafety(&b, e), 0);
  EXPECT_EQ(ScorePawns(GameEval, &b, e), 0);
  EXPECT_EQ(e.npw, 0);
  EXPECT_EQ(e.king_in_trouble, 0);
}

// Each value worked out by hand from the position: imbalance, centre,
// mobility (a knight in a corner sees 2 squares: 2 - 15), bishops, queens,
// doubled rooks, seventh rank.
TEST(Positional, OwnTermsOfSmallPositions) {
  const TermCase cases[] = {
      {"nb2k3/8/8/8/8/8/8/R3K3 w - -", 3, 3 - 8,
       "rook against two minors: no imbalance (two pieces each at most); "
       "Black knight a8 -13, bishop b8 sees 7 -> 10 and stands on a fianchetto square: 8"},
      {"n3k2n/r6r/8/8/8/8/8/N2QK2N w - -", 3, -135,
       "queen and two minors against two rooks and two minors: -160, +25 lone queen"},
      {"n3k3/r6r/8/8/8/8/R7/N2QK3 w - -", 3, 105,
       "equal majors, only White has a queen: +80, +25"},
      {"n3k3/r6r/8/8/8/8/R6R/N3K2N w - -", 3, 147, "equal majors, one more minor: +160, knights -13"},
      {"n3k3/r6r/8/8/8/8/R7/NN2K2N w - -", 3, 135,
       "one major fewer, two minors more: +160; knight b1 sees 3 -> -12"},
      {"n3k3/r6r/8/8/8/8/R7/N3K2N w - -", 3, -13, "one major fewer, one minor more: 0"},
      {"n3k3/r6r/8/8/8/8/8/NN2K2N w - -", 3, -25, "two majors fewer, two minors more: 0"},
      {"n3k3/r6r/8/8/8/8/8/NN2K1NN w - -", 3, 123, "two majors fewer, three minors more: +160"},
      {"n2qk3/r6r/8/8/8/8/8/NN2K1NN w - -", 3, -62, "three majors fewer: no imbalance term"},
      {"4k3/8/8/8/3N4/8/8/R3K3 w - -", 3, 16, "knight d4: centre 8 x 1, mobility 8"},
      {"3qk3/8/8/8/3N4/8/8/R3K3 w - -", 3, -7,
       "a Black queen raises the centre weight to 10; -25 lone queen"},
      {"3qk3/8/8/8/3N4/8/8/R3K3 w - -", 4, -19,
       "stage 4: no centre term; kings e1/e8 equal, one point down at distance 7: -16 / 7 = -2"},
      {"4k3/8/8/8/8/6B1/8/R3K3 w - -", 3, 21, "fianchetto bishop g3: centre 8, sees 9 -> 13"},
      {"q3k3/8/8/8/8/6B1/8/R3K3 w - -", 3, 10 + 13 - 25,
       "a Black queen: centre weight 10 for the fianchetto bishop"},
      {"q3k3/8/8/8/8/6B1/5p2/R3K3 w - -", 3, 12 - 2 - 25,
       "a Black pawn near the judged White king: no centre term; bishop sees 8 -> 12, npw -1 -> -2"},
      {"4k3/8/8/8/8/6B1/5p2/R3K3 w - -", 3, 8 + 12 - 2,
       "the same pawn with Black at 1 point: the king is not judged, so no trouble"},
      {"4k3/8/8/8/8/8/8/2B1KB2 w - -", 3, 31, "bishop pair +11, not the npw term; 10 + 10"},
      {"4k3/p7/8/8/8/8/7P/4KB2 w - -", 3, 44,
       "light bishop, npw -2 -> +4; few men, pawns on both wings, no Black bishop: +30"},
      {"4k3/8/8/8/8/8/8/N3K3 w - -", 3, -13, "knight in a corner: 2 - 15"},
      {"4k3/8/8/8/R7/R7/R7/4K3 w - -", 3, 180, "three rooks on one file: +20; three majors: +160"},
      {"4k3/R7/8/8/8/8/8/R3K3 w - -", 3, 37, "rook on the seventh: 27 x (2 - 1); doubled +10"},
      {"4k3/R6R/8/8/8/8/8/4K3 w - -", 3, 67, "two rooks on the seventh: 27 + 40"},
  };
  for (const TermCase &c : cases) {
    Board b = Position(c.fen, c.stage);
    EXPECT_EQ(OwnTerms(b), c.expected) << c.fen << " stage " << c.stage << ": " << c.why;
  }
}

struct StageCase {
  const char *fen;
  int on, off;     // stages with and without the term
  int expected;    // own terms at `on` minus own terms at `off`
  const char *why;
};

// Terms that only live in some stages, isolated by scoring the same
// position in a stage with the term and one without.
TEST(Positional, StageBoundTerms) {
  const StageCase cases[] = {
      {"4k3/B7/1p6/8/8/8/8/4K3 w - -", 2, 3, -180, "bishop a7 trapped by b6"},
      {"4k3/B6B/1p4p1/8/8/8/8/4K3 w - -", 2, 3, -180, "two trapped bishops cost only once"},
      {"4k3/7B/6p1/8/8/8/8/4K3 w - -", 2, 3, -180, "bishop h7 trapped by g6"},
      {"4k3/B7/8/8/8/8/8/4K3 w - -", 2, 3, 0, "no b6 pawn: the bishop is not trapped"},
      {"4k3/8/8/8/8/1P6/b7/4K3 w - -", 2, 3, 180, "Black bishop a2 trapped by b3"},
      {"4k3/8/8/8/8/6P1/7b/4K3 w - -", 2, 3, 180, "Black bishop h2 trapped by g3"},
      {"4k3/8/8/8/8/3Q4/3P4/1N2K3 w - -", 1, 2, -54,
       "knight at home -17, queen in front of its pawn -12, d2 blocked -25"},
      {"1n2k3/3p4/3q4/8/8/8/8/4K3 w - -", 1, 2, 54, "Black's mirror of the above"},
      {"4k3/8/8/8/3P4/8/2P5/4K3 w - -", 1, 2, -20, "c-pawn at home with a pawn on d4"},
      {"4k3/4p3/4n3/8/8/4N3/4P3/4K3 w - -", 1, 2, -25,
       "both e-pawns blocked: only White's test is made"},
      {"8/8/8/8/2k1K3/8/PP5P/8 w - -", 5, 3, 18 - 14 + 24, "stage 5 king squares, three pawns up at distance 2"},
      {"8/8/8/8/2k1K3/8/PP5P/8 w - -", 4, 3, 9 - 7 + 24, "stage 4 king squares"},
      {"8/7p/8/8/3k4/8/8/K7 w - -", 5, 3, 2 - 18 - 5, "-16 / 3 truncates towards zero"},
  };
  for (const StageCase &c : cases) {
    Board on = Position(c.fen, c.on);
    Board off = Position(c.fen, c.off);
    EXPECT_EQ(OwnTerms(on) - OwnTerms(off), c.expected) << c.fen << ": " << c.why;
  }
}

TEST(Positional, AttacksFromStopsAtTheFirstManOfEitherColour) {
  Board b = Position("4k3/8/8/2p5/8/B3P3/8/R3K3 w - -");
  // a3 bishop: b4, c5 (Black pawn, included) up; b2, c1 down.
  EXPECT_EQ(Count(AttacksFrom(&b, 40)), 4);
  // a1 rook: b1, c1, d1, e1 (own king, included), then a2 and the bishop on a3.
  EXPECT_EQ(Count(AttacksFrom(&b, 56)), 6);
  // e3 pawn: d4 and f4, whatever stands there.
  EXPECT_EQ(AttacksFrom(&b, 44), (BITBOARD{1} << 35) | (BITBOARD{1} << 37));
  EXPECT_EQ(AttacksFrom(&b, 27), BITBOARD{0});  // empty square
  // Black pawn c5 attacks b4 and d4.
  EXPECT_EQ(AttacksFrom(&b, 26), (BITBOARD{1} << 33) | (BITBOARD{1} << 35));
}

// my_eval + EvalPassedPawns in White's view: a position and its colour
// mirror must score exact negatives wherever the rules are symmetric.
int FullScore(const std::string &fen) {
  Board b = Position(fen.c_str());
  int score = my_eval(GameEval, &b);
  if (GameEval.PassedMask && b.gamestage >= 1) score += EvalPassedPawns(&b, GameEval.PassedMask);
  return score;
}

TEST(Positional, MirroredPositionsScoreExactNegatives) {
  const char *fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
      "r4rk1/1pp2ppp/p1n5/3q4/3P4/P1N2Q2/1P3PPP/R4RK1 w - -",
      "3r2k1/pp3ppp/2n5/8/8/2N5/PP3PPP/3R2K1 w - -",
      "2r3k1/5ppp/8/8/8/8/5PPP/2R3K1 w - -",
      "r5k1/1R4pp/8/p7/P7/8/6PP/6K1 b - -",
      "6k1/5ppp/8/8/8/8/5PPP/6K1 w - -",
      "8/5pk1/6p1/1P6/8/6P1/5PK1/8 w - -",
      "4k3/8/8/8/3N4/8/8/R3K3 w - -",
      "6k1/8/8/1PP5/8/8/r7/6K1 w - -",
      "8/1P6/8/8/8/8/5k2/K7 b - -",
      "8/P7/8/8/2K2k2/8/7p/8 w - -",
      "8/P7/8/3K4/5k2/8/7p/8 w - -",
      "2b3k1/1p3pp1/p6p/3B4/8/1P4P1/P4P1P/6K1 w - -",
      "r1b2rk1/ppq2ppp/2n5/2bpP3/8/2N2N2/PPP2PPP/R1BQ1RK1 b - -",
  };
  for (const char *fen : fens) {
    const std::string mirror = MirrorFen(fen);
    EXPECT_EQ(FullScore(fen), -FullScore(mirror)) << fen << " against " << mirror;
    // The whole evaluation with a window too wide for a lazy cut.
    Board b = Position(fen);
    Board m = Position(mirror.c_str());
    EXPECT_EQ(EvalMain(GameEval, &b, -100000000, 100000000), -EvalMain(GameEval, &m, -100000000, 100000000)) << fen;
  }
}

// The added rook and queen mobility: weight x (safe squares - 7 for a rook,
// - 13 for a queen), where a safe square holds no man of the mover and no
// enemy pawn guards it; nothing below full skill; the mirror scores the negative.
TEST(Positional, HeavyPieceMobility) {
  const Personality saved = person;
  const int savedSkill = Skill;
  const struct {
    const char *fen;
    int rook, queen;  // weights
    int expected;     // my_eval with the weights minus without
    const char *why;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w - -", 2, 0, 2 * (10 - 7),
       "a-file 7, b1-d1 3, own king e1 not counted"},
      {"4k3/8/8/8/8/1p6/8/R3K3 w - -", 2, 0, 2 * (9 - 7),
       "b3 pawn guards a2 (Black pawns take downwards)"},
      {"4k3/8/8/8/8/8/1P6/R3K3 w - -", 2, 0, 2 * (10 - 7),
       "the rook's own b2 pawn takes no square off it"},
      {"r3k3/1P6/8/8/8/8/8/4K3 w - -", 2, 0, -2 * (9 - 7),
       "Black rook a8: a7-a1 7, b8-d8 3; the White b7 pawn guards c8 (White pawns take upwards)"},
      {"4k3/8/8/8/3Q4/8/8/4K3 w - -", 0, 3, 3 * (27 - 13), "queen d4 on an empty board sees 27"},
      {"4k3/8/2p5/8/3Q4/8/8/4K3 w - -", 3, 0, 0, "a rook weight leaves a queen alone"},
  };
  for (const auto &c : cases) {
    const std::string mirror = MirrorFen(c.fen);
    for (const char *fen : {c.fen, mirror.c_str()}) {
      const int sign = fen == c.fen ? 1 : -1;
      Board b = Position(fen, 3);
      person = saved;
      person.rook_mobility = person.queen_mobility = 0;
      const int off = my_eval(GameEval, &b);
      person.rook_mobility = c.rook;
      person.queen_mobility = c.queen;
      Skill = 10;
      EXPECT_EQ(my_eval(GameEval, &b) - off, sign * c.expected) << fen << ": " << c.why;
      Skill = 9;
      EXPECT_EQ(my_eval(GameEval, &b), off) << fen;
    }
  }
  person = saved;
  Skill = savedSkill;
}

// The centre-pawn rule tests White's blocked e-pawn first and skips
// Black's when White's applied, so this symmetric position is not even, and
// it and its mirror (the same men, Black to move) both score -25.
TEST(Positional, MirrorDiffersForTheBlockedCentrePawns) {
  const std::string fen = "4k3/4p3/4n3/8/8/4N3/4P3/4K3 w - -";
  Board b = Position(fen.c_str(), 1);
  Board m = Position(MirrorFen(fen).c_str(), 1);
  EXPECT_EQ(my_eval(GameEval, &b), -25);
  EXPECT_EQ(my_eval(GameEval, &m), -25);
}

}  // namespace
