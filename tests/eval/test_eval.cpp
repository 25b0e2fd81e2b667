/*
 * Checks the hand-written evaluation from the outside. FEN positions go through LazyEval,
 * EvalMain, Eval, IsWonGame and Analyse, and the results are compared with scores worked out by
 * hand. LazyEval gives material, a trade-down bonus and passed pawns; EvalMain adds my_eval unless
 * the window lets it stop early; Eval turns the result to the side to move. The tests share the
 * globals person, GameEval, Current_Board and Skill, so statistics counters are compared as
 * differences and a test sets the switches it depends on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/board.h"
#include "board/tables.h"
#include "eval/control.h"
#include "eval/eval.h"
#include "eval/passed.h"
#include "eval/shared.h"
#include "pers/pers.h"

namespace {

// A window of plus and minus this value lies far beyond the scores tested here (about 10500 at
// most), so EvalMain runs the full evaluation even with the lazy cut switched on.
constexpr int WIDE = 100000000;

// Squares count from a8 = 0 along the ranks to h1 = 63. "e4" gives 4 + 8 * ('8' - '4') = 36. The
// name must be a lower-case file letter and a rank digit; nothing checks it.
int Sq(const char *name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

// Bit n stands for square n as Sq numbers it, the layout PassedMask is compared in. A name given
// twice changes nothing, since the bits are ORed.
BITBOARD Set(std::initializer_list<const char *> names) {
  BITBOARD set = 0;
  for (const char *n : names) set |= BITBOARD{1} << Sq(n);
  return set;
}

Board FromFen(const char *fen) {
  Board b{};
  SetBoard(&b, fen);
  return b;
}

// The evaluation alone: no tablebase answers for small positions.
class EvalTest : public testing::Test {
 protected:
  void SetUp() override { TBON = 0; }

  // Returns what Analyse prints. Standard output is captured only around that one call, so the
  // text can be compared exactly.
  static std::string Report(const char *fen) {
    testing::internal::CaptureStdout();
    Analyse(FromFen(fen));
    return testing::internal::GetCapturedStdout();
  }
};

// The sign tells whose win it is, from White's view: White is to move in every case, yet Black's
// material gives -10000. Bishops on c1 and f1 stand on different colours, those on c1 and g1 on
// the same one. Bishop and knight count as 0 here, although that ending can be won by force.
TEST_F(EvalTest, IsWonGameNeedsDecisiveMaterialAgainstABareKing) {
  struct Case {
    const char *fen;
    int expected;
    const char *what;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w - -", 10000, "rook"},
      {"q3k3/8/8/8/8/8/8/4K3 w - -", -10000, "Black queen"},
      {"4k3/8/8/8/8/8/8/2B1KB2 w - -", 10000, "bishops on both colours"},
      {"2b1kb2/8/8/8/8/8/8/4K3 w - -", -10000, "Black bishops on both colours"},
      {"4k3/8/8/8/8/8/8/2B1K1B1 w - -", 0, "bishops of one colour"},
      {"2b1k1b1/8/8/8/8/8/8/4K3 w - -", 0, "Black bishops of one colour"},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - -", 0, "two knights"},
      {"4k3/8/8/8/8/8/8/2B1KN2 w - -", 0, "bishop and knight"},
      {"4k3/8/8/8/8/8/PPPP4/4K3 w - -", 0, "pawns"},
      {"4k3/p7/8/8/8/8/8/R3K3 w - -", 0, "the other king is not bare"},
  };
  for (const Case &c : cases) {
    const Board b = FromFen(c.fen);
    EXPECT_EQ(IsWonGame(&b), c.expected) << c.what;
  }
}

TEST_F(EvalTest, DrawnMaterialScoresTheDrawForTheGameSideToMove) {
  person.draw_score = 20;
  const char *draws[] = {"4k3/8/8/8/8/8/8/4K3", "4k3/8/8/8/8/8/8/1N2K3", "2b1k3/8/8/8/8/8/8/4K3"};
  for (const char *placement : draws) {
    for (int game_side : {WHITE, BLACK}) {
      // Eval takes the side that owns the draw score from Current_Board, not from the board it is
      // given, so the two sides are varied independently.
      Current_Board.side = game_side;
      for (int side : {WHITE, BLACK}) {
        Board b = FromFen((std::string(placement) + (side == WHITE ? " w - -" : " b - -")).c_str());
        // The draw score belongs to the game side. With White as game side, a drawn position
        // scores 20 with White to move and -20 with Black to move.
        EXPECT_EQ(Eval(GameEval, &b, -WIDE, WIDE), side == game_side ? 20 : -20)
            << placement << " game side " << game_side << " side " << side;
      }
    }
  }
  // Three points of pawns are no draw.
  Board pawns = FromFen("4k3/8/8/8/8/8/PPP5/4K3 w - -");
  EXPECT_GT(Eval(GameEval, &pawns, -WIDE, WIDE), 200);
}

TEST_F(EvalTest, LoneMinorPieceCannotWin) {
  struct Case {
    const char *fen;
    int clamped;  // 1: White's positive score goes, -1: Black's negative, 0: stands
    const char *what;
  } cases[] = {
      {"4k3/7p/8/8/8/8/6K1/1N6 w - -", 1, "White knight against a pawn"},
      {"4k3/7p/8/8/8/8/6K1/2B5 w - -", 1, "White bishop against a pawn"},
      {"1n6/6k1/8/8/8/8/7P/4K3 w - -", -1, "Black knight against a pawn"},
      {"4k3/pppppp2/8/8/8/8/8/1N2K3 w - -", 0, "a losing score stands"},
      {"4k3/8/8/8/8/8/PPP5/4K3 w - -", 0, "three points of pawns still win"},
  };
  for (const Case &c : cases) {
    Board b = FromFen(c.fen);
    // Rebuilds by hand the score EvalMain would give without the clamp. A side with no pawns loses
    // 25, so the two corrections cancel when neither side has any.
    int raw = LazyEval(GameEval, &b) + my_eval(GameEval, &b);
    if (!b.WhitePawns) raw -= 25;
    if (!b.BlackPawns) raw += 25;
    const int full = EvalMain(GameEval, &b, -WIDE, WIDE);
    if (c.clamped == 0) {
      EXPECT_EQ(full, raw) << c.what;
      EXPECT_NE(full, 0) << c.what;
    } else {
      // Without this check a 0 from EvalMain could just be a balanced position. Multiplying by
      // clamped turns Black's lead positive, so one comparison serves both signs.
      ASSERT_GT(raw * c.clamped, 0) << c.what << ": the clamped side must be ahead";
      EXPECT_EQ(full, 0) << c.what;
    }
  }
}

// The score and the bonus use different scales. The score counts a pawn as 100 and a knight as
// 320, so a knight more and a pawn less make 220; the bonus is half of 78 minus all points on the
// board, given to the side ahead. Equal material gets none.
TEST_F(EvalTest, LazyEvalMaterialAndTradeDown) {
  struct Case {
    const char *fen;
    int expected;
    const char *what;
  } cases[] = {
      // 20 points against 10, no pawns: (78 - 30) / 2 = 24 for White.
      {"r3k2r/8/8/8/8/8/8/2BBKQR1 w - -", 2080 - 1000 + 24, "White ahead, 20 to 10"},
      {"2bbkqr1/8/8/8/8/8/8/R3K2R w - -", 1000 - 2080 - 24, "Black ahead, 10 to 20"},
      // 40 against 38 adds nothing: the board holds 78 points.
      {"rnbqkbnr/ppppppp1/8/8/8/4N3/PPPPPP2/RNBQKBNR w - -", 220, "40 to 38"},
      // 81 points: (78 - 81) / 2 truncates to -1, against the side ahead.
      {"rnbqkbnr/pppppppp/8/8/8/4N3/PPPPPPPP/RNBQKBNR w - -", 320 - 1, "42 to 39"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, "start"},
  };
  for (const Case &c : cases) {
    Board b = FromFen(c.fen);
    EXPECT_EQ(LazyEval(GameEval, &b), c.expected) << c.what;
    EXPECT_EQ(b.gamestage, Gamestage[b.WhiteMaterial + b.BlackMaterial]) << c.what;
  }
}

// LazyEval leaves its passed pawns in GameEval.PassedMask. The cases with two pawns of one colour
// show that the rearmost must count: with White on e5 and e2, the e5 pawn is already past d4, but
// e2 still stands in front of it, so d4 is not passed.
TEST_F(EvalTest, PassedPawnPreScan) {
  struct Case {
    const char *fen;
    BITBOARD expected;
    const char *what;
  } cases[] = {
      {"4k3/8/8/8/3pP3/8/8/4K3 w - -", Set({"d4", "e4"}), "side by side: both passed"},
      {"4k3/8/8/8/3Pp3/8/8/4K3 w - -", Set({"d4", "e4"}), "side by side, the other way"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", 0, "facing on neighbouring files"},
      {"4k3/8/4p3/8/4P3/8/8/4K3 w - -", 0, "blocking on one file"},
      {"4k3/8/8/4P3/3p4/8/8/4K3 w - -", Set({"e5", "d4"}), "past each other"},
      {"4k3/8/8/4P3/3p4/8/4P3/4K3 w - -", Set({"e5"}), "the rearmost White pawn guards"},
      {"4k3/3p4/8/4P3/8/3p4/8/4K3 w - -", Set({"d3"}), "the rearmost Black pawn guards"},
      {"4k3/7p/8/8/P7/8/8/4K3 w - -", Set({"a4", "h7"}), "edge files"},
  };
  for (const Case &c : cases) {
    Board b = FromFen(c.fen);
    LazyEval(GameEval, &b);
    EXPECT_EQ(GameEval.PassedMask, c.expected) << c.what;
  }

  // The d-pawn is passed, but in the opening stage nothing is looked for:
  // material plus (78 - 75) / 2 = 1 is all there is.
  Board opening = FromFen("rnbqkbnr/pp3ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
  EXPECT_EQ(LazyEval(GameEval, &opening), 301);
  EXPECT_EQ(opening.gamestage, 0);
  // The last case of the loop left a4 and h7 in the mask, so a zero here also shows that LazyEval
  // clears it when it skips the scan.
  EXPECT_EQ(GameEval.PassedMask, BITBOARD{0});

  // Without the queens (stage 2) it is found and scored.
  Board later = FromFen("rnb1kbnr/pp3ppp/8/8/8/8/PPPPPPPP/RNB1KBNR w - -");
  const int lazy = LazyEval(GameEval, &later);
  EXPECT_EQ(later.gamestage, 2);
  ASSERT_EQ(GameEval.PassedMask, Set({"d2"}));
  // The board holds 30 + 27 = 57 points, so the bonus is (78 - 57) / 2, cut to 10. The mask is
  // asserted first because EvalPassedPawns takes it as input.
  EXPECT_EQ(lazy, 300 + 10 + EvalPassedPawns(&later, GameEval.PassedMask));
}

TEST_F(EvalTest, LazyCutSkipsTheFullEvaluation) {
  person.use_eval_sc = 1;
  person.eval_futility = 150;
  // No White pawns: the full evaluation takes 25 from White.
  Board b = FromFen("r3k3/pp6/8/8/8/8/8/R3K3 w - -");
  const int lazy = LazyEval(GameEval, &b);
  const int full = lazy + my_eval(GameEval, &b) - 25;
  EXPECT_EQ(EvalMain(GameEval, &b, -WIDE, WIDE), full);

  const int cuts = GameEval.stats->EvalCuts;
  // The window starts 1000 above the lazy score, well beyond the margin of 150, so the lazy score
  // itself comes back, not the window's bound. The call below does the same from the other side.
  EXPECT_EQ(EvalMain(GameEval, &b, lazy + 1000, lazy + 2000), lazy);
  EXPECT_EQ(GameEval.stats->EvalCuts, cuts + 1);
  EXPECT_EQ(EvalMain(GameEval, &b, lazy - 2000, lazy - 1000), lazy);
  EXPECT_EQ(GameEval.stats->EvalCuts, cuts + 2);
  // Within the margin the full evaluation runs.
  EXPECT_EQ(EvalMain(GameEval, &b, lazy - 100, lazy + 100), full);
  EXPECT_EQ(GameEval.stats->EvalCuts, cuts + 2);

  // The same window that was cut above now gets the full score, and the counter stands still.
  person.use_eval_sc = 0;
  EXPECT_EQ(EvalMain(GameEval, &b, lazy + 1000, lazy + 2000), full);
  EXPECT_EQ(GameEval.stats->EvalCuts, cuts + 2);
}

TEST_F(EvalTest, WonGameJoinsTheLazyScoreAndCountsACut) {
  person.use_eval_sc = 1;
  person.eval_futility = 150;
  // Rook against bare king: 10000 + 500 + (78 - 5) / 2.
  Board white = FromFen("4k3/8/8/8/8/8/8/R3K3 w - -");
  const int cuts = GameEval.stats->EvalCuts;
  EXPECT_EQ(EvalMain(GameEval, &white, -100, 100), 10536);
  // One call adds two: one for the won game, one for the lazy score falling outside the window.
  EXPECT_EQ(GameEval.stats->EvalCuts, cuts + 2);
  EXPECT_GT(EvalMain(GameEval, &white, -WIDE, WIDE), 9000);

  // Black to move: the window is turned to White's view and the score back.
  Board black = FromFen("4k3/8/8/8/8/8/8/R3K3 b - -");
  const uint64_t count = GameEval.stats->Evalcount;
  EXPECT_EQ(Eval(GameEval, &black, -100, 100), -10536);
  // From White's view this window is 11000 to 20000. The score of 10536 lies 464 below it, more
  // than the margin, so the lazy score returns unchanged.
  EXPECT_EQ(Eval(GameEval, &black, -20000, -11000), -10536);
  EXPECT_EQ(GameEval.stats->Evalcount, count + 2);
}

TEST_F(EvalTest, ReportTexts) {
  EXPECT_EQ(Report("4k3/8/8/8/8/8/8/4K3 w - -"),
            "Current Position\n----------------\n\n"
            "White Points: 0\nBlack Points: 0\n(Even Sides)\n\n"
            "Static Analysis Score\nExactly Even Sides\n\n");

  EXPECT_NE(Report("4k3/8/8/8/8/8/P7/4K3 w - -").find("(White is Ahead by 1 Pt)\n"),
            std::string::npos);
  EXPECT_NE(Report("4k3/pp6/8/8/8/8/8/4K3 w - -").find("(Black is Ahead by 2 Pts)\n"),
            std::string::npos);

  // The score belongs to the side to move; the report names the side ahead.
  struct Case {
    const char *fen, *ahead;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w - -", "White"},
      {"4k3/8/8/8/8/8/8/R3K3 b - -", "White"},
      {"q3k3/8/8/8/8/8/8/4K3 w - -", "Black"},
      {"q3k3/8/8/8/8/8/8/4K3 b - -", "Black"},
  };
  for (const Case &c : cases) {
    const std::string text = Report(c.fen);
    const std::string expected = std::string("\nStatic Analysis Score\n") + c.ahead + " is Ahead by ";
    EXPECT_NE(text.find(expected), std::string::npos) << c.fen << "\n" << text;
    EXPECT_EQ(text.substr(text.size() - 8), " Pawns\n\n") << c.fen;
  }
  // The amount does not depend on who moves.
  EXPECT_EQ(Report(cases[0].fen), Report(cases[1].fen));
}

// The positional weights come from the personality at full skill only, a
// file read takes effect without further calls, and a changed weight is not
// hidden by pawn scores cached under the old one.
TEST_F(EvalTest, PersonalityWeightsActAtFullSkillOnly) {
  const int saved_skill = Skill;
  init_personality();
  // Both pawns on the file count as doubled, so a change of the weight moves the score by twice
  // its amount.
  Board b = FromFen("4k3/pp6/8/8/8/P7/P7/4K3 w - -");  // White's a-pawns doubled
  Skill = 10;
  const int base = EvalMain(GameEval, &b, -WIDE, WIDE);

  // A weight written straight into person needs UseEvalTerms to take effect; read_person and
  // init_personality below need no such call.
  person.terms.doubled += 10;  // two doubled pawns: 20 more against White
  UseEvalTerms();
  EXPECT_EQ(EvalMain(GameEval, &b, -WIDE, WIDE), base - 20);
  // Changing Skill needs no call either. Below 10 the default weights apply, so the score is base
  // again although person still holds the raised one.
  Skill = 9;
  EXPECT_EQ(EvalMain(GameEval, &b, -WIDE, WIDE), base);
  Skill = 10;
  EXPECT_EQ(EvalMain(GameEval, &b, -WIDE, WIDE), base - 20);

  FILE *f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("36 person.w_doubled\n", f);  // 30 more per pawn than the default
  // The stream must be repositioned between writing and reading, and read_person has to start at
  // the first line.
  std::rewind(f);
  EXPECT_EQ(read_person(f), 1);
  std::fclose(f);
  // The file's value replaces the earlier raise of 10 and does not add to it: 2 pawns times 30 is
  // 60.
  EXPECT_EQ(EvalMain(GameEval, &b, -WIDE, WIDE), base - 60);

  init_personality();
  EXPECT_EQ(EvalMain(GameEval, &b, -WIDE, WIDE), base);
  Skill = saved_skill;
  UseEvalTerms();
}

}  // namespace
