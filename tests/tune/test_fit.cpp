#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/bits.h"
#include "eval/eval.h"
#include "pers/pers.h"
#include "pers/weights.h"
#include "tune/fit.h"
#include "tune/tune.h"

namespace {

const std::string GAMES = CALDRIX_SOURCE_DIR "/tests/tune/games.pgn";
constexpr int WIDE = 100000000;
constexpr double TRUE_K = 1.0;

class Fit : public testing::Test {
 protected:
  void SetUp() override {
    init_personality();
    skill_ = Skill;
    Skill = 10;
    UseEvalTerms();
  }
  void TearDown() override {
    init_personality();
    Skill = skill_;
    UseEvalTerms();
  }
  int skill_ = 0;
};

std::vector<PackedPosition> GamePositions() {
  std::vector<PackedPosition> positions;
  TuneCounts counts;
  testing::internal::CaptureStdout();
  const bool read = ReadTunePositions(GAMES.c_str(), TUNE_SKIP_PLIES, TUNE_POSITIONS, positions, &counts);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(read);
  return positions;
}

int EvalOf(const PackedPosition &p) {
  Board b;
  UnpackPosition(p, &b);
  return EvalMain(GameEval, &b, -WIDE, WIDE);
}

int *Field(const char *name) {
  for (const PersonalityParam *rows : {phunk_list, phunk_extra}) {
    for (const PersonalityParam *row = rows; row->name != nullptr; ++row) {
      if (strcmp(row->name, name) == 0) return PersonalityField(&person, row);
    }
  }
  return nullptr;
}

std::vector<double> InitialWeights(const std::vector<FitWeight> &weights) {
  std::vector<double> w(weights.size());
  for (size_t q = 0; q < weights.size(); ++q) w[q] = weights[q].initial;
  return w;
}

// Six hundred epochs of Adam from the weights' initial values, the rate
// decaying from 2: enough for the small sets these tests build.
std::vector<double> FitFromInitial(const LinearSet &set, const std::vector<FitWeight> &weights) {
  std::vector<double> w = InitialWeights(weights), m(weights.size(), 0.0), v(weights.size(), 0.0);
  uint64_t random = 1;
  int64_t t = 0;
  double rate = 2.0;
  for (int epoch = 0; epoch < 600; ++epoch) {
    AdamEpoch(set, weights, TRUE_K, rate, 256, &random, w, m, v, &t);
    rate *= 0.995;
  }
  return w;
}

}  // namespace

// Positions labelled by a known evaluation (the built-in weights, the
// logistic curve at K = 1), the fit started from other weights: it must
// find the known weights again.
TEST_F(Fit, RecoversKnownWeightsFromPositionsLabelledByThem) {
  const std::vector<PackedPosition> positions = GamePositions();
  ASSERT_GT(positions.size(), 1000u);
  std::vector<int> truth_scores(positions.size());
  std::vector<float> labels(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    truth_scores[i] = EvalOf(positions[i]);
    labels[i] = static_cast<float>(TunePredict(TRUE_K, truth_scores[i]));
  }

  // A queen more than the other side is always the only queen in these
  // games: only the sum of the queen's value and that term is determined.
  const struct {
    const char *name;
    int shift, tolerance;
    const char *partner;
  } moved[] = {
      {"person.knight_score", 80, 8, nullptr},
      {"person.rook_score", -70, 8, nullptr},
      {"person.bishop_score", 50, 8, nullptr},
      {"person.queen_score", -100, 8, "person.w_queen_only_one"},
      {"person.w_isolated", 15, 3, nullptr},
      {"person.w_doubled", 12, 3, nullptr},
      {"person.w_open_file_rook", -14, 3, nullptr},
      {"person.w_bishop_pair", 20, 4, nullptr},
      {"person.w_passer_advance", 10, 3, nullptr},
  };
  const Personality truth = person;
  for (const auto &m : moved) {
    int *f = Field(m.name);
    ASSERT_NE(f, nullptr) << m.name;
    *f += m.shift;
  }
  UseEvalTerms();

  std::vector<FitWeight> weights = FitWeights();
  LinearSet set;
  BuildLinearSet(positions, labels, weights, &set);
  for (const FitWeight &w : weights) EXPECT_TRUE(w.fitted) << w.row->name;

  // Measured at the shifted weights, the linear form still gives the known
  // evaluation's scores at the known weights (up to the halving's rounding).
  std::vector<double> known(weights.size());
  Personality probe = truth;
  for (size_t q = 0; q < weights.size(); ++q)
    known[q] = *PersonalityField(&probe, weights[q].row);
  int off = 0;
  for (size_t i = 0; i < positions.size(); ++i)
    off += std::abs(LinearScore(set, i, known) - truth_scores[i]) > 2.0;
  EXPECT_LE(off, static_cast<int>(positions.size() / 100));

  const double before = LinearError(set, InitialWeights(weights), TRUE_K);
  const std::vector<double> w = FitFromInitial(set, weights);
  const double after = LinearError(set, w, TRUE_K);
  EXPECT_LT(after, before / 20.0) << before;

  auto index = [&weights](const char *name) {
    for (size_t q = 0; q < weights.size(); ++q) {
      if (strcmp(weights[q].row->name, name) == 0) return q;
    }
    ADD_FAILURE() << name << " is not fitted";
    return size_t{0};
  };
  for (const auto &mv : moved) {
    const size_t q = index(mv.name);
    double found = w[q], want = known[q];
    if (mv.partner) {
      found += w[index(mv.partner)];
      want += known[index(mv.partner)];
    }
    EXPECT_NEAR(found, want, mv.tolerance) << mv.name << " started at " << weights[q].initial;
  }
}

TEST_F(Fit, LabelledFileKeepsQuietLegalLinesAndRefusesTheRest) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "caldrix_fit_labelled.txt").string();
  std::ofstream(path, std::ios::binary)
      << "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1 | 0.5 | 20\r\n"
      << "\n"
      << "4k3/8/8/8/8/8/8/4RK2 b - - 0 1 | 1 | 500\n"        // in check
      << "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1 | 1 | 300\n"      // the queen hangs
      << "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 2 | 0\n"           // no such result
      << "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 0 | abc\n"         // no score
      << "nonsense | 1 | 0\n"                                // no position
      << "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 0\n";              // a field missing
  EXPECT_TRUE(IsLabelledFile(path.c_str()));
  EXPECT_FALSE(IsLabelledFile(GAMES.c_str()));

  std::vector<PackedPosition> positions;
  std::vector<int> scores;
  TuneCounts counts;
  ASSERT_TRUE(ReadLabelledPositions(path.c_str(), 100, positions, scores, &counts));
  EXPECT_EQ(counts.games, 3);
  EXPECT_EQ(counts.bad_games, 4);
  EXPECT_EQ(counts.in_check, 1);
  EXPECT_EQ(counts.noisy, 1);
  ASSERT_EQ(positions.size(), 1u);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(positions[0].result, TUNE_DRAW);
  EXPECT_EQ(scores[0], 20);
  Board b;
  UnpackPosition(positions[0], &b);
  EXPECT_EQ(b.side, BLACK);
  EXPECT_EQ(Count(b.WhitePawns), 8);
  std::filesystem::remove(path);
  EXPECT_FALSE(ReadLabelledPositions(path.c_str(), 100, positions, scores, &counts));
}

namespace {

void UsePhaseWeights(const PhaseWeights &w) {
  PhaseFileWeights = w;
  std::strcpy(PHASE_FILE, "fit.wts");
  person.use_phase = 1;
  ++PersonalityVersion;
  UseEvalTerms();
}

}  // namespace

// The tapered weights, labelled by a known set (the phases of the knight's
// value and of the isolated pawn apart, pawn tables set), fitted from a
// displaced one: the recorded coefficients give the known scores, and the
// fit finds the known values again. The pawns' tables are fitted with the
// pawn's value held (together they are one value too many).
TEST_F(Fit, RecoversDisplacedTablesAndPhaseWeights) {
  const std::vector<PackedPosition> positions = GamePositions();
  ASSERT_GT(positions.size(), 1000u);
  person.use_phase = 1;
  UseEvalTerms();
  const PhaseWeights neutral = PhaseInForce;
  constexpr int PAWN = 0, D4 = 35, E4 = 36, A2 = 48, H2 = 55;

  PhaseWeights truth = neutral;
  truth.terms.knight_score = PhaseScore(300, 340);
  truth.terms.isolated = PhaseScore(3, 16);
  truth.pst[PAWN][D4] = PhaseScore(20, 0);
  truth.pst[PAWN][E4] = PhaseScore(25, 5);
  truth.pst[PAWN][A2] = PhaseScore(-10, 10);
  truth.pst[PAWN][H2] = PhaseScore(0, 15);
  UsePhaseWeights(truth);
  std::vector<int> truth_scores(positions.size());
  std::vector<float> labels(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    truth_scores[i] = EvalOf(positions[i]);
    labels[i] = static_cast<float>(TunePredict(TRUE_K, truth_scores[i]));
  }

  PhaseWeights start = neutral;
  start.terms.knight_score = PhaseScore(350, 280);
  start.terms.isolated = PhaseScore(12, 2);
  UsePhaseWeights(start);
  PhaseWeights moving = start;
  std::vector<FitWeight> weights = PhaseFitWeights(&moving);
  LinearSet set;
  BuildPhaseLinearSet(positions, labels, &set);

  // The linear form at the known weights gives the known scores, up to the
  // rounding of the halved terms and of the mix.
  PhaseWeights probe = truth;
  const std::vector<FitWeight> known_fields = PhaseFitWeights(&probe);
  std::vector<double> known(weights.size());
  for (size_t q = 0; q < weights.size(); ++q) known[q] = *known_fields[q].field;
  int off = 0;
  for (size_t i = 0; i < positions.size(); ++i)
    off += std::abs(LinearScore(set, i, known) - truth_scores[i]) > 2.0;
  EXPECT_LE(off, static_cast<int>(positions.size() / 100));

  auto index = [&weights](const std::string &name) {
    for (size_t q = 0; q < weights.size(); ++q)
      if (name == weights[q].row->name) return q;
    ADD_FAILURE() << name;
    return size_t{0};
  };
  // Fitted: both phases of the knight's and the isolated pawn's values and
  // of every pawn table value.
  for (FitWeight &w : weights) {
    const std::string name = w.row->name;
    w.fitted = name.starts_with("knight_score.") || name.starts_with("isolated.") ||
               name.starts_with("pst.pawn.");
  }
  const double before = LinearError(set, InitialWeights(weights), TRUE_K);
  const std::vector<double> w = FitFromInitial(set, weights);
  EXPECT_LT(LinearError(set, w, TRUE_K), before / 20.0) << before;
  const struct {
    const char *name;
    double tolerance;
  } checked[] = {{"knight_score.opening", 8}, {"knight_score.endgame", 8},
                 {"isolated.opening", 3},     {"isolated.endgame", 3},
                 {"pst.pawn.opening.d4", 4},  {"pst.pawn.opening.e4", 4},
                 {"pst.pawn.endgame.a2", 4},  {"pst.pawn.endgame.h2", 4},
                 {"pst.pawn.opening.a2", 4}};
  for (const auto &c : checked) {
    const size_t q = index(c.name);
    EXPECT_NEAR(w[q], known[q], c.tolerance) << c.name << " started at " << weights[q].initial;
  }
}

// A tapered fit leaves out the men's values (their tables repeat them) and
// the table cells that almost no position reaches, and fits the rest.
TEST_F(Fit, HoldsTheMensValuesAndRarelySeenWeights) {
  const std::vector<PackedPosition> positions = GamePositions();
  ASSERT_GT(positions.size(), 1000u);
  person.use_phase = 1;
  UseEvalTerms();
  PhaseWeights moving = PhaseInForce;
  std::vector<FitWeight> weights = PhaseFitWeights(&moving);
  LinearSet set;
  BuildPhaseLinearSet(positions, std::vector<float>(positions.size(), 0.5f), &set);
  std::vector<int64_t> seen(weights.size(), 0);
  for (const uint16_t q : set.weight) seen[q]++;
  const int64_t rare = std::max<int64_t>(static_cast<int64_t>(positions.size()) / FIT_RARE_SHARE, 1);
  int expected_rare = 0;
  for (size_t q = 0; q < weights.size(); ++q)
    expected_rare += seen[q] < rare && !std::string(weights[q].row->name).ends_with("_score.opening") &&
                     !std::string(weights[q].row->name).ends_with("_score.endgame");
  ASSERT_GT(expected_rare, 0);  // a knight on a8, a pawn on h7 in the opening...

  EXPECT_EQ(HoldUnlearnable(set, weights), expected_rare);
  for (size_t q = 0; q < weights.size(); ++q) {
    const std::string name = weights[q].row->name;
    const bool man = name.starts_with("pawn_score.") || name.starts_with("knight_score.") ||
                     name.starts_with("bishop_score.") || name.starts_with("rook_score.") ||
                     name.starts_with("queen_score.");
    EXPECT_EQ(weights[q].fitted, !man && seen[q] >= rare) << name << " seen " << seen[q];
  }
  const auto held = [&weights](const char *name) {
    for (const FitWeight &w : weights)
      if (std::strcmp(w.row->name, name) == 0) return !w.fitted;
    ADD_FAILURE() << name;
    return false;
  };
  EXPECT_TRUE(held("knight_score.opening"));
  EXPECT_TRUE(held("pawn_score.endgame"));
  EXPECT_FALSE(held("king_safety.opening"));  // the king's worth is no man's value
  EXPECT_FALSE(held("pst.pawn.opening.e4"));
}

// A whole run under person.use_phase writes the weights file and a
// personality that names it; both load.
TEST_F(Fit, ATaperedRunWritesTheWeightsFileThePersonalityNames) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  const std::string out = dir + "/caldrix_fit_phase.per", wts = dir + "/caldrix_fit_phase.wts";
  std::remove(wts.c_str());
  person.use_phase = 1;
  TuneSettings s{};
  snprintf(s.pgn, sizeof s.pgn, "%s", GAMES.c_str());
  snprintf(s.out, sizeof s.out, "%s", out.c_str());
  snprintf(s.weights, sizeof s.weights, "%s", wts.c_str());
  s.passes = 2;
  s.positions = TUNE_POSITIONS;
  s.skip = TUNE_SKIP_PLIES;
  s.method = TUNE_ADAM;
  s.batch = 256;
  testing::internal::CaptureStdout();
  const int written = RunFitTuner(s);
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_EQ(written, 1) << log;
  EXPECT_NE(log.find("Weights written to " + wts), std::string::npos) << log;
  EXPECT_NE(log.find("Epoch 2: error"), std::string::npos) << log;
  // The run leaves the weights in force as they were.
  EXPECT_STREQ(PHASE_FILE, "");

  PhaseWeights fitted;
  std::string error;
  ASSERT_TRUE(LoadPhaseWeights(wts.c_str(), &fitted, &error)) << error;
  UseEvalTerms();
  EXPECT_NE(std::memcmp(&fitted, &PhaseInForce, sizeof fitted), 0);
  FILE *f = fopen(out.c_str(), "r");
  ASSERT_NE(f, nullptr);
  init_personality();
  testing::internal::CaptureStdout();
  read_person(f);
  testing::internal::GetCapturedStdout();
  fclose(f);
  EXPECT_STREQ(PHASE_FILE, wts.c_str());
  EXPECT_EQ(person.use_phase, 1);
  std::remove(out.c_str());
  std::remove(wts.c_str());
}
