// The tablebase glue over the installed 3-man Gaviota tables: start-up,
// the conversion of positions and values, and its users (the evaluation
// report and the search).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "pers/pers.h"
#include "search/comp.h"
#include "search/worker.h"
#include "tb/egtb.h"
#include "tb/probe.h"

namespace {

Worker &W = MainWorker;  // the main thread's worker: the tables count into it

constexpr const char *kTables = "/usr/share/gaviotatb/gtb4";

std::string StartTables(const char *path) {
  snprintf(TB_PATH, NAME_SIZE, "%s", path);
  testing::internal::CaptureStdout();
  InitialiseTB();
  return testing::internal::GetCapturedStdout();
}

class ProbeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartTables(kTables),
              "Checking for Tablebase Files\nIncluding 3-man Endgame Table Bases\n");
    W.Stats.TBProbes = W.Stats.TBHits = 0;
  }
  void TearDown() override {
    snprintf(TB_PATH, NAME_SIZE, "TB");
    LargestTB = 0;
    W.Stats.TBProbes = W.Stats.TBHits = 0;
    TBON = 1;
  }

  // Probe of fen at ply, or NO_SCORE when the probe does not answer.
  static int Probe(const char *fen, int ply) {
    Board b;
    SetBoard(&b, fen);
    int score = NO_SCORE;
    return ProbeEGTB(&b, &score, ply) ? score : NO_SCORE;
  }
};

TEST(ProbeStartTest, NoTablesPrintsOnlyTheSearchAndNeverProbes) {
  EXPECT_EQ(StartTables("/nonexistent/tables"), "Checking for Tablebase Files\n");
  EXPECT_EQ(LargestTB, 0);
  Board b;
  SetBoard(&b, "7k/Q7/6K1/8/8/8/8/8 w - -");
  W.Stats.TBProbes = W.Stats.TBHits = 0;
  int score = 123;
  EXPECT_EQ(ProbeEGTB(&b, &score, 1), 0);
  EXPECT_EQ(score, 123);
  EXPECT_EQ(W.Stats.TBProbes, 0);
  snprintf(TB_PATH, NAME_SIZE, "TB");
}

TEST_F(ProbeTest, ScoresOnTheSearchMateScale) {
  struct Case {
    const char *fen;
    int ply;
    int score;
  } cases[] = {
      // White mates in one (Qg7 or Qa8), and the colour-exchanged position
      // with Black to move, which is looked up in the same table.
      {"7k/Q7/6K1/8/8/8/8/8 w - -", 0, 4999999},
      {"8/8/8/8/8/6k1/q7/7K b - -", 0, 4999999},
      {"7k/Q7/6K1/8/8/8/8/8 w - -", 3, 4999996},
      // Black to move loses in one move (Kg8 Qg7#): two plies away.
      {"7k/Q7/6K1/8/8/8/8/8 b - -", 3, 3 + 2 - 5000000},
      {"8/8/8/8/8/6k1/q7/7K w - -", 3, 3 + 2 - 5000000},
      // Already mated at ply p.
      {"7k/6Q1/6K1/8/8/8/8/8 b - -", 4, 4 - 5000000},
      {"8/8/8/8/8/6k1/6q1/7K w - -", 4, 4 - 5000000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(Probe(c.fen, c.ply), c.score);
  }
  EXPECT_EQ(W.Stats.TBProbes, 7);
  EXPECT_EQ(W.Stats.TBHits, 7);
}

TEST_F(ProbeTest, LongerMatesKeepTheirDistance) {
  // KRK: the distance to mate is long, the win belongs to the side with the
  // rook whoever moves, and the loser's score mirrors the winner's.
  const int win = Probe("8/8/8/4k3/8/8/8/R3K3 w - -", 0);
  const int loss = Probe("8/8/8/4k3/8/8/8/R3K3 b - -", 0);
  EXPECT_GT(win, MATE_BOUND);
  EXPECT_LT(win, 4999999 - 20);  // many moves from mate
  EXPECT_LT(loss, -MATE_BOUND);
  EXPECT_EQ((5000000 - win) % 2, 1);   // the winner mates on an odd ply
  EXPECT_EQ((5000000 + loss) % 2, 0);  // the loser is mated on an even ply
}

TEST_F(ProbeTest, DrawsScoreZeroWhateverTheDrawScore) {
  const int saved = person.draw_score;
  person.draw_score = 37;
  for (const char *fen : {"8/8/8/4k3/8/8/3N4/K7 w - -",       // KNK
                          "8/8/8/4k3/8/8/3B4/K7 b - -",       // KBK
                          "8/8/8/8/8/2k5/1R6/7K b - -",       // the rook falls
                          "k7/P7/1K6/8/8/8/8/8 b - -"}) {     // stalemate
    SCOPED_TRACE(fen);
    EXPECT_EQ(Probe(fen, 2), 0);
  }
  person.draw_score = saved;
  EXPECT_EQ(W.Stats.TBHits, 4);
}

TEST_F(ProbeTest, MoreMenThanTheTablesIsNotCounted) {
  Board b;
  SetBoard(&b, "7k/Q7/6K1/8/8/8/8/r7 w - -");
  int score = 77;
  EXPECT_EQ(ProbeEGTB(&b, &score, 1), 0);
  EXPECT_EQ(score, 77);
  SetBoard(&b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(ProbeEGTB(&b, &score, 1), 0);
  EXPECT_EQ(W.Stats.TBProbes, 0);
  // Bare kings have few enough men but no table: counted, no hit.
  SetBoard(&b, "8/8/8/4k3/8/8/8/K7 w - -");
  EXPECT_EQ(ProbeEGTB(&b, &score, 1), 0);
  EXPECT_EQ(score, 77);
  EXPECT_EQ(W.Stats.TBProbes, 1);
  EXPECT_EQ(W.Stats.TBHits, 0);
}

TEST_F(ProbeTest, EnPassantFieldIsIgnored) {
  const int with = Probe("8/8/8/8/4P3/8/8/k6K b - e3", 1);
  const int without = Probe("8/8/8/8/4P3/8/8/k6K b - -", 1);
  EXPECT_NE(with, NO_SCORE);
  EXPECT_EQ(with, without);
}

TEST_F(ProbeTest, PawnDirectionSurvivesTheColourExchange) {
  // White pawn a7 promotes at once; the same for Black's pawn a2.
  const int white = Probe("8/P7/8/8/8/8/8/k1K5 w - -", 0);
  const int black = Probe("K1k5/8/8/8/8/8/p7/8 b - -", 0);
  EXPECT_GT(white, MATE_BOUND);
  EXPECT_EQ(white, black);
}

TEST_F(ProbeTest, EvalReportMarksTheTableResult) {
  Board b;
  SetBoard(&b, "8/8/8/4k3/8/8/8/R3K3 w - -");
  testing::internal::CaptureStdout();
  Analyse(b);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("  <TB>\n"), std::string::npos) << out;
  TBON = 0;
  testing::internal::CaptureStdout();
  Analyse(b);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("<TB>"), std::string::npos) << out;
}

// A search from KQK probes the tables below the root and plays a move that
// keeps the quickest mate: afterwards the table says the opponent loses one
// move sooner.
TEST_F(ProbeTest, SearchUsesTheTablesAndFindsTheMate) {
  const char *fen = "8/8/8/3k4/8/8/8/Q3K3 w - -";
  const int before = Probe(fen, 0);
  ASSERT_GT(before, MATE_BOUND);
  const int movesToMate = (5000000 - before + 1) / 2;

  SetBoard(&Current_Board, fen);
  const int savedDepth = Params.depth;
  const float savedTime = Params.movetime;
  Params.depth = 3;
  Params.movetime = 2.0f;
  testing::internal::CaptureStdout();
  const MOVE m = Comp();
  const std::string out = testing::internal::GetCapturedStdout();
  Params.depth = savedDepth;
  Params.movetime = savedTime;

  long probes = 0, hits = 0;
  const size_t at = out.find("EGTB Probes (Hits) : ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(sscanf(out.c_str() + at, "EGTB Probes (Hits) : %ld  (%ld)", &probes, &hits), 2);
  EXPECT_GT(probes, 0);
  EXPECT_GT(hits, 0);
  EXPECT_LE(hits, probes);

  ASSERT_NE(m, NO_MOVE);
  Board after = Current_Board;
  DoMove(&after, m);
  int score = 0;
  ASSERT_EQ(ProbeEGTB(&after, &score, 0), 1);
  EXPECT_EQ(score, 2 * (movesToMate - 1) - 5000000);
  SetBoard(&Current_Board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

}  // namespace
