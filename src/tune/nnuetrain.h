// Training the network evaluation on labelled positions: a float network,
// mini-batches with Adam over sparse inputs, split among threads, and the
// export to the quantised network file.
//
// The loss of a position is (sigmoid(k * cp) - target)^2, where cp is the
// network's output in centipawns for the side to move, the sigmoid is the
// fitter's (1 / (1 + 10^(-k cp / 400))), and the target blends the game
// result with the search score through the same curve:
//   target = lambda * result + (1 - lambda) * sigmoid(k * score).
// k is fitted so that the curve of the search scores predicts the results
// best: the network learns on the engine's own centipawn scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eval/nnue.h"
#include "tune/nnuedata.h"

// ---------------------------------------------------------------- constants

constexpr int TRAIN_HIDDEN = 128;
constexpr int TRAIN_EPOCHS = 10;
constexpr int TRAIN_BATCH = 4096;
constexpr double TRAIN_RATE = 0.001;     // Adam's step size
constexpr int TRAIN_LAMBDA = 50;         // percent of the target from the game result
constexpr int TRAIN_VALIDATION = 10;     // percent of the positions held out
// Centipawns per unit of output: small enough that the output weights'
// rounding to 1/64 costs a few centipawns, not tens.
constexpr int TRAIN_SCALE = 100;
constexpr int TRAIN_THREADS = 2;

// ---------------------------------------------------------------- records

struct TrainSettings {
  std::string data;                    // training file: positions or games
  std::vector<std::string> more_data;  // further files, read after it in order
  std::string out;     // network file written
  std::string csv;     // losses per epoch; empty: none
  std::string warm;    // network file to start from; empty: random weights
  int hidden = TRAIN_HIDDEN;
  int activation = NNUE_CRELU;
  int epochs = TRAIN_EPOCHS;
  int drop = 0;        // from this epoch on, a tenth of the rate; 0: never
  int batch = TRAIN_BATCH;
  double rate = TRAIN_RATE;
  int lambda = TRAIN_LAMBDA;
  int validation = TRAIN_VALIDATION;
  int scale = TRAIN_SCALE;
  int threads = TRAIN_THREADS;
  double k = 0.0;      // 0: fitted from the positions' labels
  uint64_t seed = 1;
};

// The network in floats.
struct FloatNetwork {
  int hidden = 0;
  int activation = NNUE_CRELU;
  int scale = TRAIN_SCALE;
  std::vector<float> ft;     // [768][hidden]
  std::vector<float> ftBias; // [hidden]
  std::vector<float> out;    // [2][hidden]: side to move's, then the other's
  float outBias = 0.0f;
};

// Mean losses after each epoch.
struct EpochLoss {
  double train;
  double validation;
  double seconds;
};

// ---------------------------------------------------------------- functions

// Random weights from the seed.
FloatNetwork NewFloatNetwork(int hidden, int activation, int scale, uint64_t seed);
// The float network of a quantised one (for a warm start).
FloatNetwork Dequantise(const NnueNetwork &net);
// Rounds to the file's integers (clamped to their ranges).
void Quantise(const FloatNetwork &f, NnueNetwork *net);
// The float output in centipawns for the side to move.
double FloatEvaluate(const FloatNetwork &f, const TrainingPosition &t);
// The loss of one position, its gradient added into *grad (a network of
// the same size, the training step's sums).
double PositionLossGradient(const FloatNetwork &f, const TrainingPosition &t, double k, double lambda,
                            FloatNetwork *grad);
// The k whose curve of the search scores best predicts the results.
double FitLabelScale(const std::vector<TrainingPosition> &positions);
// The order of positions 0..count-1 for training: first the held-out
// ones (those of the games HeldOutGame puts in `percent`, in their order),
// then the rest; returns how many are held out. games[i] is position i's
// game; empty: each position a game of its own.
size_t ValidationSplit(size_t count, const std::vector<uint32_t> &games, int percent,
                       std::vector<uint32_t> *order);
// Trains `net` on `positions`, printing a line per epoch; returns the
// losses per epoch. settings.k of 0 is fitted first. games[i] is position
// i's game (empty: each position a game of its own); the games that
// HeldOutGame puts in settings.validation percent are held out whole.
std::vector<EpochLoss> TrainNetwork(const TrainSettings &settings,
                                    const std::vector<TrainingPosition> &positions,
                                    FloatNetwork *net, const std::vector<uint32_t> &games = {});
// The whole run: read, train, write the network (and the CSV). 1 on success.
int RunTrainer(const TrainSettings &settings);
