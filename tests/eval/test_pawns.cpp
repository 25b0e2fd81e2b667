/*
 * Checks the pawn scorer against values worked out by hand, then checks that its weights follow
 * the personality in force. Both tests build a board at a chosen stage and run my_eval first,
 * since it fills the EvalInfo that ScorePawns reads. The weights are shared state outside the
 * board, so the second test changes them through a full Eval and then restores them.
 */
#include <gtest/gtest.h>

#include "../engine_state.h"
#include "eval/control.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "eval/shared.h"
#include "pers/shipped.h"
#include "positional_util.h"

namespace {

using evaltest::Position;

struct PawnCase {
  const char *fen;
  int stage;
  // In White's view, so a cost to Black counts as a gain. The a7/b7 pair at stage 3: 2 x (6 + 60 +
  // 36 - 12) = 180, +25 as Black has no pawns, -20 for one group, giving 185.
  int expected;
  // Pawns of both colours count by the square they stand on, with no sign flip for Black: a2 is
  // light, +1, and Black's a7 is dark, -1.
  int light_minus_dark;  // npw
  const char *why;
};

// Every case also holds the no-pawns terms (+-25) and islands (20 per group)
// that the small positions bring along.
TEST(ScorePawns, HandComputedPositions) {
  const PawnCase cases[] = {
      {"4k3/8/8/8/8/8/P7/4K3 w - -", 2, -2 - 6 + 25 - 20, 1, "lone a-pawn: advance -2, isolated -6"},
      {"4k3/8/8/8/8/P7/P7/4K3 w - -", 2, -27, 0,
       "doubled a-pawns: -12 doubled, -12 isolated, -4 and -2 advance, a2 blocked -2"},
      {"4k3/8/8/8/3PP3/8/8/4K3 w - -", 2, 5, 0, "d4 e4 side by side: +6 each against -6 advance"},
      {"4k3/8/8/8/4P3/3P1P2/8/4K3 w - -", 2, -6, 3, "e4 defended twice +3"},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", 2, 24, 0, "rook on an open file"},
      {"4k3/8/8/8/8/8/R7/R3K3 w - -", 2, 83, 0, "two rooks on an open file: 2 x 24 + 35"},
      {"4k3/p7/8/8/8/8/8/R3K3 w - -", 2, 6 + 2 + 6 - 25 + 20, -1,
       "rook on a file with only a Black pawn: 6"},
      {"4k3/8/8/8/8/8/8/4K2R w - -", 2, 24, 0, "the h-file rook is scored on its own file"},
      {"4k3/PP6/8/8/8/8/8/4K3 w - -", 3, 185, 0,
       "passers a7 b7 side by side: 6 + 10 x 6 + 6 x 6 - 12 each"},
      {"4k3/PP6/8/8/8/8/8/4K3 w - -", 2, -7, 0, "no passed-pawn terms before stage 3"},
      {"4k3/8/2P5/1P6/8/8/8/4K3 w - -", 3, 117, 2,
       "c6 defended by b5: 10 x 5; b5 only connected ahead: 5 x 4"},
      {"4k3/8/8/3KP3/8/8/8/8 w - -", 3, 63, -1, "own king beside the passer +33, nearer +15"},
      {"4k3/8/4K3/4P3/8/8/8/8 w - -", 3, 22, -1, "own king in front: no +33, blocked -2 and -6"},
      {"4k3/8/8/4P3/8/8/8/4RK2 w - -", 3, 34, -1, "rook behind the passer +19"},
      {"8/8/3k4/4P3/8/8/8/4K3 w - -", 3, -18, -1, "enemy king beside the passer -33"},
      {"4k3/8/8/8/8/8/PP1PP3/4K3 w - -", 2, -7, 0, "two islands: -40; d2/e2 unmoved -8"},
      {"4k3/4p3/8/8/8/8/P7/4K3 w - -", 2, 8, 0, "e7 unmoved +8"},
      {"4k3/4p3/8/8/8/8/P7/4K3 w - -", 1, 8 - 6 - 5, 0,
       "stage 1: White has no d- or e-pawn -6, Black's e-pawn -5"},
      {"r2qk3/8/8/8/8/6P1/5P1P/6K1 w - -", 2, -2 + 3 - 20 + 25 - 24, -3,
       "sheltered g1 king: its g- and h-pawns pay no advance term; Black rook a8 open -24"},
  };
  for (const PawnCase &c : cases) {
    Board b = Position(c.fen, c.stage);
    EvalInfo e;
    my_eval(GameEval, &b, e);  // the counts and king wings ScorePawns reads
    EXPECT_EQ(ScorePawns(GameEval, &b, e), c.expected) << c.fen << " stage " << c.stage << ": " << c.why;
    EXPECT_EQ(e.npw, c.light_minus_dark) << c.fen;
  }
}

// The scorers read the weights the last evaluation took from its
// personality; the start-up settings bring back the start-up weights.
TEST(ScorePawns, StartingSettingsBringBackTheWeights) {
  // The table above expects 8 for this position at stage 2 with the start-up weights.
  const char *fen = "4k3/4p3/8/8/8/8/P7/4K3 w - -";
  // Board and EvalInfo are new on each call, so two results can differ only through the weights in
  // force.
  const auto score = [&] {
    Board b = Position(fen, 2);
    EvalInfo e;
    my_eval(GameEval, &b, e);
    return ScorePawns(GameEval, &b, e);
  };
  const int before = score();
  LoadShippedPersonality();
  Board b = Position(fen, 2);
  // Run for its side effect: loading a personality does not by itself change what the scorers
  // read.
  Eval(GameEval, &b, -INFINITY_SCORE, INFINITY_SCORE);
  // If both sets scored alike, the last check would pass without proving anything was restored.
  ASSERT_NE(score(), before) << "the shipped weights score this position as the start-up ones";
  RestoreStartingSettings();
  // No Eval runs in between, so the restore alone must bring the weights back.
  EXPECT_EQ(score(), before);
}

}  // namespace
