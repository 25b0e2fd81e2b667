// Fitting every evaluation weight at once. The evaluation is a sum of
// weight times feature, so each position's score is a constant plus a
// sparse dot product of its coefficients with the weights; the coefficients
// are measured once (by differences of the engine's own evaluation), and
// the weights are then fitted together by mini-batch Adam on the squared
// error of the logistic curve against the labels.
#pragma once

#include <cstdint>
#include <vector>

#include "caldrix.h"
#include "pers/pers.h"
#include "tune/tune.h"

// ---------------------------------------------------------------- constants

// Step of a weight when its coefficient is measured. Larger than 1 so that
// the integer halving inside some terms rounds the coefficient by 1/16 at
// most instead of a half.
constexpr int FIT_STEP = 16;
// A weight whose measured coefficients disagree with a straight line in more
// than this share of the sampled positions is left out of the fit.
constexpr double FIT_MAX_NONLINEAR = 0.01;
// Positions whose linearity is checked, at most (the first ones).
constexpr int FIT_CHECK_POSITIONS = 100000;
constexpr double FIT_RATE = 1.0;    // Adam's step in the first epoch, centipawns
constexpr double FIT_DECAY = 0.85;  // ... times this each epoch after
// A tapered weight met in fewer than one position in this many keeps its
// starting value: a table cell that a handful of games reach (a knight on a8)
// otherwise learns those games' results, not the square's worth.
constexpr int FIT_RARE_SHARE = 5000;

// ---------------------------------------------------------------- records

// A weight the fit may move: its personality row and field.
struct FitWeight {
  const PersonalityParam *row;
  int *field;
  int initial;
  int64_t nonlinear;  // checked positions where the term is not a straight line
  bool fitted;
};

// Every position's score as constant + sum of coefficient times weight, in
// compressed rows: the entries of position i are start[i] .. start[i+1]-1.
struct LinearSet {
  std::vector<float> constant;
  std::vector<uint64_t> start;
  std::vector<uint16_t> weight;  // index into the weights
  std::vector<float> coef;
  std::vector<float> label;     // expected score for White, 0..1
  int64_t checked = 0;          // positions checked for linearity
};

// ---------------------------------------------------------------- functions

// Leaves out of a tapered fit what it cannot learn: the men's values, which
// their tables repeat (a table's average is its piece's value), and every
// weight met in fewer positions than FIT_RARE_SHARE allows. Returns the
// number of the latter.
int HoldUnlearnable(const LinearSet &set, std::vector<FitWeight> &weights);

// The rows the fit moves: every weight the coordinate-descent tuner knows,
// with the positional weights and the heavy pieces' mobility.
std::vector<FitWeight> FitWeights();
// Measures the coefficients of `positions` for `weights` with the
// personality in force (restored afterwards), and checks on up to
// FIT_CHECK_POSITIONS of them that each term is linear; `labels` (one per
// position) are copied in.
void BuildLinearSet(const std::vector<PackedPosition> &positions, const std::vector<float> &labels,
                    std::vector<FitWeight> &weights, LinearSet *set);
// The linear model's score of position i.
double LinearScore(const LinearSet &set, size_t i, const std::vector<double> &w);
// Mean squared difference between the labels and the logistic curve of
// the linear score.
double LinearError(const LinearSet &set, const std::vector<double> &w, double k);
// One epoch of mini-batch Adam over a shuffled order; weights that are not
// fitted stay, the others stay within their rows' ranges. `m` and `v` are
// Adam's moment estimates, `t` its step count, kept between epochs.
void AdamEpoch(const LinearSet &set, const std::vector<FitWeight> &weights, double k, double rate,
               int batch, uint64_t *random, std::vector<double> &w, std::vector<double> &m,
               std::vector<double> &v, int64_t *t);
// Reads a file of labelled positions, one per line: a FEN, "|", the game's
// result for White (1, 0.5 or 0), "|", the search's score for White in
// centipawns. Keeps up to `limit` quiet positions, sampled evenly, with their
// scores. False when the file cannot be opened.
bool ReadLabelledPositions(const char *name, int limit, std::vector<PackedPosition> &out,
                           std::vector<int> &scores, TuneCounts *counts);
// Whether the file looks like labelled positions rather than PGN games.
bool IsLabelledFile(const char *name);
// The tapered weights as weights to fit, all of them: each term's opening
// value, then each term's endgame value, then the opening tables, then the
// endgame tables (piece, then square). Their fields are in *w.
std::vector<FitWeight> PhaseFitWeights(PhaseWeights *w);
// The coefficients of every tapered weight in every position, recorded
// while evaluating (TraceEval), in the order of PhaseFitWeights: a term's
// coefficient times phase / 24 for its opening value and times
// (24 - phase) / 24 for its endgame value; the same for each man's table
// values. The constant is what no weight scores. `labels` are copied in.
void BuildPhaseLinearSet(const std::vector<PackedPosition> &positions,
                         const std::vector<float> &labels, LinearSet *set);
// The whole run with the Adam method: read, fit K, measure, fit, write.
// Under person.use_phase the tapered weights are fitted and written to
// settings.weights, and the personality written names that file.
int RunFitTuner(const TuneSettings &settings);
