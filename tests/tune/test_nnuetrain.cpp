// The network's training side: the binary position file and its converter,
// and the trainer, whose loss must fall and whose exported network the
// engine must evaluate as the trainer does.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/nnue.h"
#include "tune/nnuedata.h"
#include "tune/nnuetrain.h"
#include "tune/relabel.h"
#include "tune/tune.h"

namespace {

// The engine's integers against the trainer's floats, in centipawns. For the
// float network of the very integers, only the engine's two truncating
// divisions (and float rounding) differ: under 1.5. For the trained floats
// the rounding of the output weights to 1/64 adds most: each of the 2 * 32
// activated units (at most 1) may move the output by 1/128 of a unit, 100
// centipawns at the default scale; on the sample it stays below 10.
constexpr double kExactTolerance = 1.5;
constexpr double kTrainedTolerance = 10.0;

const std::string kSample = std::string(CALDRIX_SOURCE_DIR) + "/data/selfplay-sample.txt";

std::vector<std::string> Lines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<TrainingPosition> ConvertedSample() {
  const std::string out = testing::TempDir() + "caldrix_sample.bin";
  ConvertCounts counts;
  std::string error;
  std::vector<TrainingPosition> positions;
  if (!ConvertSelfPlayText(kSample.c_str(), out.c_str(), &counts, &error) ||
      !ReadTrainingFile(out.c_str(), positions, &error))
    ADD_FAILURE() << error;
  std::remove(out.c_str());
  return positions;
}

}  // namespace

// Every line of the self-play sample comes back from the binary file as the
// same position, result and score.
TEST(NnueData, ConverterKeepsEveryPositionAndLabel) {
  const std::vector<std::string> lines = Lines(kSample);
  const std::vector<TrainingPosition> positions = ConvertedSample();
  ASSERT_EQ(positions.size(), lines.size());
  for (size_t i = 0; i < lines.size(); i++) {
    Board b;
    UnpackPosition(positions[i].packed, &b);
    char fen[FEN_SIZE];
    BoardToFEN(&b, fen);
    const std::string &line = lines[i];
    const size_t bar = line.find(" | "), bar2 = line.find(" | ", bar + 3);
    // BoardToFEN may add move counters after the four fields of the text.
    EXPECT_EQ(std::string(fen).rfind(line.substr(0, bar), 0), 0u) << line << " / " << fen;
    const std::string result = line.substr(bar + 3, bar2 - bar - 3);
    EXPECT_EQ(positions[i].packed.result, result == "1" ? 2 : result == "0" ? 0 : 1) << line;
    EXPECT_EQ(positions[i].score, std::atoi(line.c_str() + bar2 + 3)) << line;
  }
}

// Lines that are no labelled position are refused and counted; the rest are
// kept, whatever their line ends.
TEST(NnueData, ConverterRefusesBadLines) {
  const std::string in = testing::TempDir() + "caldrix_bad.txt", out = testing::TempDir() + "caldrix_bad.bin";
  {
    std::ofstream f(in, std::ios::binary);
    f << "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - | 0.5 | 12\n"
      << "garbage\n"
      << "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - | 2 | 10\n"
      << "8/8/8/8/8/8/8/8 w - - | 1 | 0\n"
      << "P3k3/8/8/8/8/8/8/4K3 w - - | 1 | 0\n"
      << "4k3/4Q3/8/8/8/8/8/4K3 w - - | 1 | 0\n"  // the side not to move in check
      << "4k3/8/8/8/8/8/8/4K3 w - - | 1 | 0 | 3\n"
      << std::string(1000, 'x') << "\n"
      << "# 1 80 3\n"
      << "4k3/8/8/8/8/8/8/4K3 b - - | 0 | -40000\r\n"
      << "4k3/8/8/8/8/8/8/3QK3 w - - | 1 | 900";
  }
  ConvertCounts counts;
  std::string error;
  ASSERT_TRUE(ConvertSelfPlayText(in.c_str(), out.c_str(), &counts, &error)) << error;
  EXPECT_EQ(counts.written, 3);
  EXPECT_EQ(counts.refused, 7);
  EXPECT_EQ(counts.first_refused, 2);
  std::vector<TrainingPosition> positions;
  ASSERT_TRUE(ReadTrainingFile(out.c_str(), positions, &error)) << error;
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[1].score, -TRAINING_MAX_SCORE);
  EXPECT_EQ(positions[2].packed.result, TUNE_WHITE_WINS);

  // A damaged file is refused whole.
  std::ifstream f(out, std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  struct Case {
    const char *name;
    std::string bytes;
    const char *says;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 1), "truncated"},
      {"wrong magic", [&] { auto b = good; b[0] = 'X'; return b; }(), "not a training file"},
      {"result 3", [&] { auto b = good; b[16 + 26] = 3; return b; }(), "damaged record 1"},
      {"empty square as a man", [&] { auto b = good; b[16 + 32 + 8] = 0x66; return b; }(), "damaged record 2"},
      {"spare byte", [&] { auto b = good; b[16 + 64 + 31] = 1; return b; }(), "damaged record 3"},
  };
  for (const Case &c : cases) {
    std::ofstream(out, std::ios::binary) << c.bytes;
    std::vector<TrainingPosition> read;
    EXPECT_FALSE(ReadTrainingFile(out.c_str(), read, &error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
}

// A tiny network learns the sample, and the engine's integer evaluation of
// the exported file stays within the quantisation's reach of the trainer's
// float output.
TEST(NnueTrain, LossFallsAndExportAgreesWithTrainer) {
  const std::vector<TrainingPosition> positions = ConvertedSample();
  ASSERT_FALSE(positions.empty());
  for (int activation : {NNUE_CRELU, NNUE_SCRELU}) {
    TrainSettings s;
    s.hidden = 32;
    s.activation = activation;
    s.epochs = 8;
    s.batch = 64;
    s.rate = 0.01;
    s.threads = 2;
    FloatNetwork f = NewFloatNetwork(s.hidden, s.activation, s.scale, s.seed);
    const std::vector<EpochLoss> losses = TrainNetwork(s, positions, &f);
    ASSERT_EQ(losses.size(), 8u);
    EXPECT_LT(losses.back().train, losses.front().train / 2) << activation;
    EXPECT_LT(losses.back().validation, losses.front().validation) << activation;

    auto net = std::make_unique<NnueNetwork>();
    std::memset(net.get(), 0, sizeof *net);
    Quantise(f, net.get());
    NnueAccumulator acc;
    // The float network of the integers, and the trained one.
    const FloatNetwork exact = Dequantise(*net);
    double worstExact = 0.0, worstTrained = 0.0;
    for (const TrainingPosition &t : positions) {
      Board b;
      UnpackPosition(t.packed, &b);
      NnueRefresh(*net, b, &acc, NnueBestPath());
      const int engine = NnueEvaluate(*net, acc, b.side, NnueBestPath());
      worstExact = std::max(worstExact, std::fabs(engine - FloatEvaluate(exact, t)));
      worstTrained = std::max(worstTrained, std::fabs(engine - FloatEvaluate(f, t)));
    }
    EXPECT_LE(worstExact, kExactTolerance) << activation;
    EXPECT_LE(worstTrained, kTrainedTolerance) << activation;
  }
}

// The trainer's gradient is the loss's slope: each weight nudged both ways
// changes the loss as the gradient says.
TEST(NnueTrain, GradientMatchesFiniteDifferences) {
  const std::vector<TrainingPosition> positions = ConvertedSample();
  ASSERT_GE(positions.size(), 40u);
  constexpr double kK = 0.8, kLambda = 0.5, kStep = 1e-3;
  for (int activation : {NNUE_CRELU, NNUE_SCRELU}) {
    const FloatNetwork f = NewFloatNetwork(16, activation, 100, 11);
    for (size_t p = 0; p < positions.size(); p += 40) {
      const TrainingPosition &t = positions[p];
      FloatNetwork grad = f;
      std::fill(grad.ft.begin(), grad.ft.end(), 0.0f);
      std::fill(grad.ftBias.begin(), grad.ftBias.end(), 0.0f);
      std::fill(grad.out.begin(), grad.out.end(), 0.0f);
      grad.outBias = 0.0f;
      FloatNetwork scratch = grad;
      PositionLossGradient(f, t, kK, kLambda, &grad);
      // The weights of the first man's feature from White's side, a bias,
      // an output weight of each half and the output bias.
      Board b;
      UnpackPosition(t.packed, &b);
      const int sq = std::countr_zero(b.All);
      const size_t row = static_cast<size_t>(NnueFeature(WHITE, b.Squares[sq], sq)) * 16;
      struct Weight {
        float FloatNetwork::*single;
        std::vector<float> FloatNetwork::*array;
        size_t index;
      } weights[] = {{nullptr, &FloatNetwork::ft, row + 3},  {nullptr, &FloatNetwork::ft, row + 9},
                     {nullptr, &FloatNetwork::ftBias, 5},    {nullptr, &FloatNetwork::out, 2},
                     {nullptr, &FloatNetwork::out, 16 + 7}, {&FloatNetwork::outBias, nullptr, 0}};
      for (const Weight &w : weights) {
        auto loss = [&](double delta) {
          FloatNetwork g = f;
          float &x = w.single ? g.*w.single : (g.*w.array)[w.index];
          x = static_cast<float>(x + delta);
          FloatNetwork unused = scratch;
          return PositionLossGradient(g, t, kK, kLambda, &unused);
        };
        const double numeric = (loss(kStep) - loss(-kStep)) / (2 * kStep);
        const double analytic = w.single ? grad.*w.single : (grad.*w.array)[w.index];
        EXPECT_NEAR(analytic, numeric, 1e-3 * std::fabs(numeric) + 1e-6)
            << "activation " << activation << " position " << p << " weight " << w.index;
      }
    }
  }
}

// Master-game positions relabelled by the engine's search: the file depends
// only on the games and the settings, whatever was searched before, and
// each position keeps its game's result.
TEST(NnueRelabel, SameFileWhateverCameBefore) {
  const std::string pgn = std::string(CALDRIX_SOURCE_DIR) + "/tests/tune/games.pgn";
  const std::string first = testing::TempDir() + "caldrix_relabel1.bin",
                    second = testing::TempDir() + "caldrix_relabel2.bin";
  RelabelSettings s;
  s.pgn = pgn;
  s.positions = 12;
  s.nodes = 400;
  s.out = first;
  testing::internal::CaptureStdout();
  const int one = RunRelabel(s);
  s.nodes = 900;  // other searches fill the tables and histories
  s.out = second;
  RunRelabel(s);
  s.nodes = 400;
  const int two = RunRelabel(s);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(one, 1);
  ASSERT_EQ(two, 1);
  std::vector<TrainingPosition> a, b;
  std::string error;
  ASSERT_TRUE(ReadTrainingFile(first.c_str(), a, &error)) << error;
  ASSERT_TRUE(ReadTrainingFile(second.c_str(), b, &error)) << error;
  ASSERT_EQ(a.size(), 12u);
  ASSERT_EQ(b.size(), a.size());
  std::vector<PackedPosition> games;
  TuneCounts counts;
  ASSERT_TRUE(ReadTunePositions(pgn.c_str(), TUNE_SKIP_PLIES, 12, games, &counts));
  int scored = 0;
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_EQ(std::memcmp(&a[i].packed, &b[i].packed, sizeof a[i].packed), 0) << i;
    EXPECT_EQ(a[i].score, b[i].score) << i;
    EXPECT_EQ(std::memcmp(&a[i].packed, &games[i], sizeof games[i]), 0) << i;
    scored += a[i].score != 0;
  }
  EXPECT_GT(scored, 0);
  std::remove(first.c_str());
  std::remove(second.c_str());
}
