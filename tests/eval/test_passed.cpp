/*
 * Checks passed-pawn scores at two levels against sums worked out by hand. The first test asks
 * ScorePassedPawn about one named pawn, checks both the returned value and the flag written
 * through the pointer, and repeats this on the colour-mirrored board. The second gives
 * EvalPassedPawns a whole board, where the pawns of both sides, races and connected pairs end in
 * one score in White's view. Both tests build their boards with Position from a FEN and a game
 * stage.
 */
#include <gtest/gtest.h>

#include <string>

#include "eval/eval.h"
#include "eval/passed.h"
#include "positional_util.h"

namespace {

using evaltest::Position;

struct PawnCase {
  const char *fen;
  int stage;
  const char *square;
  // Counted for the pawn's owner: the mirrored Black pawn must return this same number, not its
  // negative.
  int value;
  int unstoppable;
  const char *why;
};

// Squares run from a8 = 0 to h1 = 63, so "e7" gives 8 * (8 - 7) + 4 = 12. The name is not checked.
int Square(const char *name) { return 8 * (8 - (name[1] - '0')) + (name[0] - 'a'); }

// Values with the default personality: dangerous_pp 30, v_dangerous_pp 150,
// king_safety 8 (the out-of-the-square bonus).
TEST(ScorePassedPawn, HandComputedPawns) {
  // Neighbouring rows often differ in one detail, to pin down a boundary. With the a2 pawn counted
  // as 5 moves from a8, a king on g8 is 6 steps away and too late, while one on f8 is 5 away and
  // in time.
  const PawnCase cases[] = {
      {"k7/4P3/8/8/8/8/r7/4K3 b - -", 2, "e7", 214, 0,
       "seventh rank, nothing covers e8, Black to move: 64 + 150"},
      {"k7/4P3/8/8/8/8/r7/4K3 w - -", 2, "e7", 64, 1, "the same with White to move"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", 5, "e7", 104, 1,
       "king out of the square against bare pawns: 64 + 8 + 32"},
      {"6k1/8/8/8/8/8/P7/4K3 w - -", 5, "a2", 8, 1, "from its first rank the pawn counts 5 moves"},
      {"5k2/8/8/8/8/8/P7/4K3 w - -", 5, "a2", 30, 0, "king on the edge of the square: inside"},
      {"3N4/4k3/8/8/P7/8/8/4K3 w - -", 5, "a4", 20, 1,
       "edge of the square with a man on the king's diagonal d8: outside"},
      {"8/4k3/8/8/P7/8/8/3NK3 w - -", 5, "a4", 42, 0, "diagonal free: inside, 8 + 4 + 30"},
      {"4k3/8/8/1P6/8/8/8/n3K3 w - -", 5, "b5", 114, 0, "a knight too far: no hindrance, 24 + 3 x 30"},
      {"4k3/8/8/1P6/8/2n5/8/4K3 w - -", 5, "b5", 84, 0, "knight c3 reaches b5: one hindrance"},
      {"4k3/8/8/1P6/8/8/8/4K1b1 w - -", 5, "b5", 84, 0, "bishop on b8's colour: one hindrance"},
      {"k2r4/4P3/8/8/8/8/8/4R1K1 w - -", 5, "e7", 392, 0, "push wins 4 by exchange: 72 + 80 x 4"},
      {"k2r4/4P3/8/8/8/8/8/4R1K1 b - -", 5, "e7", 272, 0, "the same with Black to move: 72 + 50 x 4"},
      {"k2r4/4P3/8/8/8/8/8/6K1 b - -", 5, "e7", 72, 0,
       "the push loses the queen whoever is to move: no bonus"},
      {"k7/4P3/8/8/8/8/8/4r1K1 w - -", 5, "e7", 72, 0, "rook e1 guards e8 through the pawn"},
      {"3k4/4P3/8/8/8/8/8/4R1K1 w - -", 5, "e7", 156, 1,
       "king d8 guards e8 but the rook defends the pawn and Black has only pawns"},
  };
  for (const PawnCase &c : cases) {
    Board b = Position(c.fen, c.stage);
    // Neither expected flag is -1, so a call that leaves the flag unwritten fails the check below.
    int unstoppable = -1;
    EXPECT_EQ(ScorePassedPawn(Square(c.square), &b, &unstoppable), c.value) << c.fen << ": " << c.why;
    EXPECT_EQ(unstoppable, c.unstoppable) << c.fen << ": " << c.why;

    // A Black pawn is scored as the mirror image of a White one.
    const std::string mirror = evaltest::MirrorFen(c.fen);
    Board m = Position(mirror.c_str(), c.stage);
    // XOR with 56 turns the rank over and keeps the file: e7 = 12 becomes e2 = 52.
    const int flipped = Square(c.square) ^ 56;
    unstoppable = -1;
    EXPECT_EQ(ScorePassedPawn(flipped, &m, &unstoppable), c.value) << mirror;
    EXPECT_EQ(unstoppable, c.unstoppable) << mirror;
  }
}

struct EvalCase {
  const char *fen;
  int stage;
  int expected;
  const char *why;
};

TEST(EvalPassedPawns, HandComputedPositions) {
  // The first row's 8 is what the test above expects from ScorePassedPawn for the same a2 pawn;
  // the other 420 is added by EvalPassedPawns.
  const EvalCase cases[] = {
      {"6k1/8/8/8/8/8/P7/4K3 w - -", 5, 8 + 20 + 400, "king and pawn, the king outside the square"},
      {"3qk3/8/8/8/PP6/8/8/4K3 w - -", 4, 2 * (8 + 4) + 40, "connected against a queen: ConnectedPP"},
      {"3bk2r/8/8/8/PP6/8/8/4K3 w - -", 4, 2 * (8 + 12) + 40,
       "against rook and bishop: ConnectedPP2"},
      {"3bk3/8/8/8/PP6/8/8/4K3 w - -", 4, 98 + 28 + 68 + 28 + 40,
       "against a bishop alone: ConnectedPP3; b8 on the bishop's colour"},
      {"7k/P7/8/8/7p/8/8/K7 w - -", 5, 524,
       "White two moves faster: Black's count goes and half its value comes back three times"},
      {"7k/P7/8/8/8/8/7p/K7 w - -", 5, 504, "equal race, White's new queen on a8 checks h8"},
      {"7k/P7/8/8/8/7p/8/K7 b - -", 5, 30 + 400 + 74,
       "White one move faster with Black to move: still White first"},
      {"8/4P3/7K/k7/8/8/4p3/8 w - -", 5, 556, "runners on one file, nothing else on it: e8 covers e1"},
      {"8/4P3/8/k7/4K3/8/4p3/8 w - -", 5, 0, "a king on the file between them spoils the line"},
      {"8/P7/8/8/2K2k2/8/7p/8 w - -", 5, 556, "opposite corners and an empty long diagonal"},
      {"8/P7/8/3K4/5k2/8/7p/8 w - -", 5, -30,
       "long diagonal blocked by the White king, which Black's queen on h1 would check"},
  };
  for (const EvalCase &c : cases) {
    Board b = Position(c.fen, c.stage);
    // Only Position runs between two cases, so the mask in the shared GameEval must already
    // describe this board when Position returns.
    EXPECT_EQ(EvalPassedPawns(&b, GameEval.PassedMask), c.expected) << c.fen << ": " << c.why;
  }
}

}  // namespace
