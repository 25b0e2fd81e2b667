#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "pers/pers.h"
#include "pers/shipped.h"
#include "pers/weights.h"
#include "tune/tune.h"

namespace {

constexpr int WIDE = 100000000;

// Openings, middlegames and endings, with the terms each exercises; every
// one is also scored with the other side to move.
const char *const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1K1R w kq -",       // king moved early
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
    "2r2rk1/1b2qppp/p3pn2/1p6/3P4/P1NB1Q2/1P3PPP/2RR2K1 w - -",            // isolated d-pawn
    "r3k2r/B1p2ppp/1p6/8/8/6P1/PPP2PbP/R3K2R w KQkq -",                   // trapped bishops
    "r1b2rk1/pp3ppp/2n5/2bqp3/8/2PB1N2/PP1Q1PPP/R3K2R w KQ -",             // lost castling, queens on
    "6k1/1R3ppp/8/8/8/8/r4PPP/6K1 w - -",                                 // rooks on the seventh
    "1k6/1pp3q1/8/8/8/8/3R1PPP/3R2K1 w - -",                              // doubled rooks, lone queen
    "8/5pk1/6p1/8/3P4/2K5/8/8 w - -",                                     // pawn ending
    "8/2p5/8/1P6/8/6k1/8/2K5 w - -",                                      // passed pawns racing
    "8/8/1P6/8/8/6k1/8/K7 w - -",                                         // a runner
    "8/1P6/8/8/8/6k1/8/K6r w - -",                                        // a pawn on the seventh
    "8/8/4k3/8/2P5/8/5K2/4r3 w - -",                                      // rook against pawn
    "4k3/8/8/8/8/8/8/R3K3 w - -",                                         // decided material
    "4k3/7p/8/8/8/8/6K1/1N6 w - -",                                       // a lone knight cannot win
    "8/8/4k3/8/3q4/8/2R5/4K3 w - -",                                      // no pawns at all
    "r4rk1/5ppp/8/8/8/8/5PPP/2B1R1K1 w - -",                              // bishop against rooks
    "3k4/8/3K4/3P4/8/8/8/8 w - -",                                        // king and pawn
};

Board FromFen(const std::string &fen) {
  Board b{};
  SetBoard(&b, fen.c_str());
  return b;
}

std::string FenOf(const Board &b) {
  char out[FEN_SIZE];
  BoardToFEN(&b, out);
  return out;
}

std::string Flip(const char *fen) {
  std::string s = fen;
  const size_t at = s.find(" w ");
  return at == std::string::npos ? s : s.replace(at, 3, " b ");
}

// The shipped personality's classic rows, without the weights file it names
// and without its network: the hand-written evaluation scores, with the
// neutral tapered weights of those rows.
void LoadShippedRowsOnly() {
  LoadShippedPersonality();
  PHASE_FILE[0] = '\0';
  person.use_network = 0;
  ++PersonalityVersion;
  UseEvalTerms();
}

std::vector<Board> AllPositions() {
  std::vector<Board> boards;
  for (const char *fen : kPositions) {
    boards.push_back(FromFen(fen));
    boards.push_back(FromFen(Flip(fen)));
  }
  std::vector<PackedPosition> packed;
  TuneCounts counts;
  testing::internal::CaptureStdout();
  ReadTunePositions(CALDRIX_SOURCE_DIR "/tests/tune/games.pgn", 8, 2000, packed, &counts);
  testing::internal::GetCapturedStdout();
  EXPECT_GT(packed.size(), 500u);
  for (const PackedPosition &p : packed) {
    Board b;
    UnpackPosition(p, &b);
    boards.push_back(b);
  }
  return boards;
}

class Phase : public testing::Test {
 protected:
  void SetUp() override {
    skill_ = Skill;
    board_ = Current_Board;
    tbon_ = TBON;
    TBON = 0;
    Skill = 10;
    init_personality();
  }
  void TearDown() override {
    init_personality();
    Skill = skill_;
    Current_Board = board_;
    TBON = tbon_;
    UseEvalTerms();
  }
  // The tapered evaluation with the weights given, as a file would set them.
  static void UseWeights(const PhaseWeights &w) {
    PhaseFileWeights = w;
    std::strcpy(PHASE_FILE, "test.wts");
    person.use_phase = 1;
    ++PersonalityVersion;
  }
  static int Score(Board b, bool tapered, int alpha = -WIDE, int beta = WIDE) {
    person.use_phase = tapered;
    ++PersonalityVersion;
    return Eval(GameEval, &b, alpha, beta);
  }
  int skill_ = 0;
  Board board_{};
  int tbon_ = 0;
};

TEST_F(Phase, GamePhaseCountsPiecesUpToTheOpening) {
  const struct {
    const char *fen;
    int phase;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 24},
      {"8/5pk1/6p1/8/3P4/2K5/8/8 w - -", 0},
      {"4k3/8/8/8/8/8/8/RN2K3 w - -", 3},
      {"3qk3/8/8/8/8/8/8/3QK3 w - -", 8},
      {"qqqqk3/8/8/8/8/8/8/QQQQK3 w - -", 24},  // more than the opening holds
  };
  for (const auto &c : cases) {
    const Board b = FromFen(c.fen);
    EXPECT_EQ(GamePhase(&b), c.phase) << c.fen;
  }
}

// The neutral weights (both phases at the classic value, tables zero) must
// give the classic evaluation, position for position, under the built-in
// and the shipped personality, with a wide window and with a narrow one
// (where the lazy cut decides).
TEST_F(Phase, NeutralWeightsScoreAsTheClassicEvaluation) {
  const std::vector<Board> boards = AllPositions();
  for (int shipped = 0; shipped < 2; ++shipped) {
    if (shipped) LoadShippedRowsOnly();
    else init_personality();
    for (const Board &b : boards) {
      for (int window : {WIDE, 30}) {
        const int classic = Score(b, false, -window, window);
        const int tapered = Score(b, true, -window, window);
        ASSERT_EQ(tapered, classic) << FenOf(b) << (shipped ? " shipped" : " built-in")
                                    << " window " << window;
      }
    }
  }
  // An explicit neutral set, as a file would hold it, is the same set.
  person.use_phase = 1;
  UseEvalTerms();
  const PhaseWeights derived = PhaseInForce;
  EXPECT_EQ(std::memcmp(&derived, &PhaseInForce, sizeof derived), 0);
  EXPECT_EQ(derived.terms.rook_score, PhaseScore(person.rook_score));
  EXPECT_EQ(derived.terms.isolated, PhaseScore(person.terms.isolated));
  EXPECT_EQ(derived.terms.passer_rank, PhaseScore(PHASE_SCALE_ONE));
}

// Taken apart, the opening and the endgame weights act by the phase: an
// opening weight moved by a step changes the score by its coefficient times
// step times phase / 24, an endgame weight by (24 - phase) / 24 instead, a
// table value by the men on its square. This is the fitter's model.
TEST_F(Phase, MovingAWeightMovesTheScoreByCoefficientTimesStep) {
  const std::vector<Board> boards = AllPositions();
  LoadShippedRowsOnly();
  person.use_phase = 1;
  UseEvalTerms();
  const PhaseWeights base = PhaseInForce;

  auto term = [](const char *name) {
    for (int i = 0; i < PHASE_TERM_COUNT; ++i)
      if (std::strcmp(PHASE_ROWS[i].name, name) == 0) return i;
    ADD_FAILURE() << name;
    return 0;
  };
  // Exactly linear terms; steps that keep each term's own arithmetic exact
  // (the fixed constants count in percent).
  const struct {
    const char *name;
    int step;
  } moved[] = {{"pawn_score", 24},   {"knight_score", 24},     {"rook_score", -48},
               {"isolated", 24},     {"king_near", 24},        {"missing_shield", 24},
               {"open_file_rook", 24}, {"passer_rank", 100},   {"king_centre", 100},
               {"dangerous_pp", 24}, {"centre_control", -100}, {"phalanx", 24}};

  std::vector<TracedEval> traces(boards.size());
  std::vector<int> before(boards.size());
  UseWeights(base);
  for (size_t i = 0; i < boards.size(); ++i) {
    Board b = boards[i];
    TraceEval(GameEval, &b, &traces[i]);
    before[i] = EvalMain(GameEval, &b, -WIDE, WIDE);
  }
  int moving = 0;
  for (const auto &m : moved) {
    const int q = term(m.name);
    for (int opening = 0; opening < 2; ++opening) {
      PhaseWeights w = base;
      PhaseScore &v = PhaseTerm(w.terms, q);
      (opening ? v.mg : v.eg) += m.step;
      UseWeights(w);
      for (size_t i = 0; i < boards.size(); ++i) {
        Board b = boards[i];
        const int p = traces[i].phase;
        const double share = opening ? p / 24.0 : (24 - p) / 24.0;
        const double want = traces[i].form.c[q] * m.step * share;
        const int got = EvalMain(GameEval, &b, -WIDE, WIDE) - before[i];
        moving += got != 0;
        // The one rounding: the mix of the two phases.
        ASSERT_LE(std::abs(got - want), 1.0)
            << m.name << (opening ? " opening " : " endgame ") << FenOf(b) << " phase " << p;
      }
    }
  }
  EXPECT_GT(moving, 1000);

  // A table value: the men on its square (mirrored for Black) times step.
  const struct {
    int piece, square;
  } cells[] = {{0, 36}, {2, 45}, {5, 62}, {1, 8}, {3, 42}};
  for (const auto &cell : cells) {
    for (int opening = 0; opening < 2; ++opening) {
      PhaseWeights w = base;
      (opening ? w.pst[cell.piece][cell.square].mg : w.pst[cell.piece][cell.square].eg) = 48;
      UseWeights(w);
      for (size_t i = 0; i < boards.size(); ++i) {
        Board b = boards[i];
        const TracedEval &t = traces[i];
        int men = 0;
        for (int k = 0; k < t.men; ++k)
          if (t.pst_index[k] == 64 * cell.piece + cell.square) men += t.pst_sign[k];
        const double share = opening ? t.phase / 24.0 : (24 - t.phase) / 24.0;
        const int got = EvalMain(GameEval, &b, -WIDE, WIDE) - before[i];
        ASSERT_LE(std::abs(got - men * 48 * share), 1.0) << FenOf(b);
      }
    }
  }
}

// The weights mix by phase: with the opening and endgame values apart, a
// position with every piece scores by the opening value alone and a pawn
// ending by the endgame value alone.
TEST_F(Phase, OpeningAndEndgameWeightsActAtTheirEnds) {
  init_personality();
  person.use_phase = 1;
  UseEvalTerms();
  PhaseWeights w = PhaseInForce;
  const Board full = FromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  const Board ending = FromFen("8/5pk1/6p1/8/3P4/2K5/PP6/8 w - -");  // a pawn up
  UseWeights(w);
  const int full_before = Score(full, true), ending_before = Score(ending, true);
  w.terms.pawn_score = PhaseScore(100, 140);
  w.pst[0][36].mg = 30;  // a White pawn on e4 (or a Black one on e5)
  UseWeights(w);
  Board b = full;
  EXPECT_EQ(-Eval(GameEval, &b, -WIDE, WIDE), -full_before + 30);
  b = ending;
  EXPECT_EQ(Eval(GameEval, &b, -WIDE, WIDE), ending_before + 40);
}

}  // namespace
