// The trainer of the network evaluation.
#include "tune/nnuetrain.h"
#include "tune/gamedata.h"
#include "util/files.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr int kMaxMen = 32;
// Adam's decay rates for the running mean of the gradient and of its square, and the term that
// keeps its division from hitting zero.
constexpr double kBeta1 = 0.9, kBeta2 = 0.999, kEpsilon = 1e-8;
// Weight bounds that keep the quantised integers in range.
constexpr float kFtBound = 32767.0f / NNUE_QA;
// The output weights are multiplied by NNUE_QB in Quantise, so this is the largest float that
// still fits an int16_t there. The squared activation gets its own, separate limit.
constexpr float kOutBound = 32767.0f / NNUE_QB;
constexpr float kSquaredOutBound = static_cast<float>(NNUE_SCRELU_MAX_WEIGHT) / NNUE_QB;
// Where the fit of k looks.
constexpr double kMinK = 0.01, kMaxK = 10.0;

// A position ready for training: its features from the side to move's view
// ([0]) and the other side's ([1]), and its target.
struct Sample {
  // Entries from `count` on are not set and must not be read.
  uint16_t feat[2][kMaxMen];
  int count;
  float target;
};

// Turns centipawns into an expected result between 0 and 1: 0 gives 0.5, 400 gives 10/11 or about
// 0.91, and -400 about 0.09.
double Curve(double x) { return 1.0 / (1.0 + std::pow(10.0, -x / 400.0)); }

// Walks the occupied squares from the lowest bit up, which is the order of the nibbles, so n
// counts men and nibbles alike. Both views list the same men in the same order, and one count
// serves for the two.
int Features(const TrainingPosition &t, uint16_t feat[2][kMaxMen]) {
  const int side = t.packed.side_castle & 1;
  int n = 0;
  for (BITBOARD men = t.packed.occupied; men && n < kMaxMen; men &= men - 1, n++) {
    const int sq = std::countr_zero(men);
    // Undoes the offset of 6 of the file format: nibble 7 is code 1 and nibble 5 is code -1.
    const int code = ((t.packed.men[n >> 1] >> ((n & 1) * 4)) & 15) - 6;
    feat[0][n] = static_cast<uint16_t>(NnueFeature(side, code, sq));
    feat[1][n] = static_cast<uint16_t>(NnueFeature(side ^ 1, code, sq));
  }
  return n;
}

// Blends the game result with the search score, both for White first. With lambda 0.25, a White
// win and a score of 400 at k = 1, the target is 0.25 * 1 + 0.75 * 0.909 = 0.932.
Sample MakeSample(const TrainingPosition &t, double k, double lambda) {
  Sample s;
  s.count = Features(t, s.feat);
  const bool white = (t.packed.side_castle & 1) == WHITE;
  const double result = t.packed.result * 0.5;
  const double score = Curve(k * t.score);
  const double target = lambda * result + (1.0 - lambda) * score;
  // The network sees the side to move as view 0, so the target is turned round for Black: 0.932
  // becomes 0.068.
  s.target = static_cast<float>(white ? target : 1.0 - target);
  return s;
}

// Per-thread buffers: activations and gradients.
struct Work {
  std::vector<float> h, a;       // [2][hidden]
  std::vector<float> gFt, gFtBias, gOut;
  double gOutBias = 0.0;
  double loss = 0.0;
  // Sizes and clears the buffers; it has to run before Forward or Backward uses them. With grads
  // false the gradient vectors stay empty, which is enough for Forward but not for Backward.
  void Reset(int hidden, bool grads) {
    h.assign(2 * hidden, 0.0f);
    a.assign(2 * hidden, 0.0f);
    if (grads) {
      gFt.assign(static_cast<size_t>(NNUE_INPUTS) * hidden, 0.0f);
      gFtBias.assign(hidden, 0.0f);
      gOut.assign(2 * hidden, 0.0f);
    }
    gOutBias = 0.0;
    loss = 0.0;
  }
};

// The output of sample s in network units; leaves h and a in w.
double Forward(const FloatNetwork &f, const Sample &s, Work &w) {
  const int H = f.hidden;
  double y = f.outBias;
  // Both views go through the same feature weights and biases, but each has its own half of the
  // output weights.
  for (int p = 0; p < 2; p++) {
    float *h = &w.h[p * H];
    // The hidden sums start from the biases and add one row of weights a man, so the cost follows
    // the men on the board and not the number of inputs.
    std::copy(f.ftBias.begin(), f.ftBias.end(), h);
    for (int n = 0; n < s.count; n++) {
      const float *row = &f.ft[static_cast<size_t>(s.feat[p][n]) * H];
      for (int i = 0; i < H; i++) h[i] += row[i];
    }
    float *a = &w.a[p * H];
    const float *out = &f.out[p * H];
    float sum = 0.0f;
    for (int i = 0; i < H; i++) {
      // A sum of 0.5 gives an activation of 0.5, or 0.25 when squared; below 0 and above 1 both
      // forms are flat.
      const float c = std::clamp(h[i], 0.0f, 1.0f);
      a[i] = f.activation == NNUE_SCRELU ? c * c : c;
      sum += a[i] * out[i];
    }
    y += sum;
  }
  return y;
}

// Loss and gradient of the samples [begin, end) added into w.
void Backward(const FloatNetwork &f, const std::vector<Sample> &samples, const uint32_t *order,
              size_t begin, size_t end, double k, Work &w) {
  const int H = f.hidden;
  // The constant part of the chain rule: Curve(x) has the derivative p * (1 - p) * ln(10) / 400,
  // and x is k * scale times the network output.
  const double slope = std::log(10.0) / 400.0 * k * f.scale;
  std::vector<float> dh(H);
  for (size_t j = begin; j < end; j++) {
    const Sample &s = samples[order[j]];
    const double y = Forward(f, s, w);
    const double p = Curve(k * y * f.scale);
    const double miss = p - s.target;
    w.loss += miss * miss;
    // The derivative of the squared miss with respect to the network output; every gradient below
    // is this number times a local factor.
    const double g = 2.0 * miss * p * (1.0 - p) * slope;
    w.gOutBias += g;
    for (int q = 0; q < 2; q++) {
      // h and a are what Forward left in w for this very sample, so the two calls must stay
      // paired.
      const float *h = &w.h[q * H];
      const float *a = &w.a[q * H];
      const float *out = &f.out[q * H];
      float *gOut = &w.gOut[q * H];
      for (int i = 0; i < H; i++) {
        gOut[i] += static_cast<float>(g) * a[i];
        // Outside the open interval the activation is flat, so the unit passes no gradient to the
        // biases and feature weights. Its output weight still learns, from the activation itself.
        const bool inside = h[i] > 0.0f && h[i] < 1.0f;
        const float slopeAct = !inside ? 0.0f : f.activation == NNUE_SCRELU ? 2.0f * h[i] : 1.0f;
        dh[i] = static_cast<float>(g) * out[i] * slopeAct;
        w.gFtBias[i] += dh[i];
      }
      for (int n = 0; n < s.count; n++) {
        // The inputs are 0 or 1, so only the rows of men on the board get a gradient, and each
        // gets the plain dh. The two views add into the same matrix because they share it.
        float *row = &w.gFt[static_cast<size_t>(s.feat[q][n]) * H];
        for (int i = 0; i < H; i++) row[i] += dh[i];
      }
    }
  }
}

// The running moments of one weight array. Each array needs its own object, with Init called for
// its size before the first Step.
struct Adam {
  std::vector<double> m, v;
  void Init(size_t n) {
    m.assign(n, 0.0);
    v.assign(n, 0.0);
  }
  // `grad` holds a sum over the batch and `scale` is one over the batch size, which makes it a
  // mean. `t` counts steps from 1; at 0 both corrections would be zero and divide the moments.
  void Step(float *weights, const float *grad, size_t n, double scale, double rate, int64_t t,
            float bound) {
    const double c1 = 1.0 - std::pow(kBeta1, static_cast<double>(t));
    const double c2 = 1.0 - std::pow(kBeta2, static_cast<double>(t));
    for (size_t i = 0; i < n; i++) {
      const double g = grad[i] * scale;
      m[i] = kBeta1 * m[i] + (1.0 - kBeta1) * g;
      v[i] = kBeta2 * v[i] + (1.0 - kBeta2) * g * g;
      // The corrections undo the start from zero. At t = 1 with g = 0.02, m is 0.002 and c1 is
      // 0.1, which gives 0.02 back; the root of v / c2 is 0.02 too, so the first step is about
      // `rate` whatever the gradient's size.
      const double step = rate * (m[i] / c1) / (std::sqrt(v[i] / c2) + kEpsilon);
      // Clamping at every step lets training adapt to the limits, so that Quantise does not have
      // to cut weights at the end.
      weights[i] = std::clamp(static_cast<float>(weights[i] - step), -bound, bound);
    }
  }
};

// Mean squared miss over order[begin, end) without changing the network; an empty range gives 0.
double MeanLoss(const FloatNetwork &f, const std::vector<Sample> &samples, const std::vector<uint32_t> &order,
                size_t begin, size_t end, double k, int threads) {
  if (end <= begin) return 0.0;
  std::vector<Work> work(threads);
  std::vector<std::thread> pool;
  // Rounded up, so late threads may get nothing: 5 samples on 4 threads make shares of 2, 2, 1 and
  // none. The last thread's `from` then lies past `to` and its loop does not run.
  const size_t share = (end - begin + threads - 1) / threads;
  for (int t = 0; t < threads; t++) {
    pool.emplace_back([&, t] {
      Work &w = work[t];
      w.Reset(f.hidden, false);
      const size_t from = begin + t * share, to = std::min(end, from + share);
      for (size_t j = from; j < to; j++) {
        const Sample &s = samples[order[j]];
        const double miss = Curve(k * Forward(f, s, w) * f.scale) - s.target;
        w.loss += miss * miss;
      }
    });
  }
  double loss = 0.0;
  for (int t = 0; t < threads; t++) {
    // A thread's loss may be read only after its join. Adding in thread order keeps the sum the
    // same from run to run.
    pool[t].join();
    loss += work[t].loss;
  }
  return loss / static_cast<double>(end - begin);
}

uint64_t NextRandom(uint64_t *state) { return TuneRandom(state); }

// Writes through a temporary file, so a failure leaves an earlier CSV in place.
bool WriteCsv(const std::string &path, const std::vector<EpochLoss> &losses) {
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  FILE *f = std::fopen(temp.c_str(), "w");
  if (!f) return false;
  bool ok = std::fprintf(f, "epoch,train_loss,validation_loss,seconds\n") > 0;
  for (size_t e = 0; e < losses.size(); e++)
    ok = ok && std::fprintf(f, "%zu,%.8f,%.8f,%.1f\n", e + 1, losses[e].train, losses[e].validation,
                            losses[e].seconds) > 0;
  // fclose runs even after a failed print and can itself reveal a write error, so its result
  // counts.
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

}  // namespace

// The draws come in a fixed order from one state: feature weights, biases, output weights.
// Changing that order changes the network a given seed produces.
FloatNetwork NewFloatNetwork(int hidden, int activation, int scale, uint64_t seed) {
  FloatNetwork f;
  f.hidden = hidden;
  f.activation = activation;
  f.scale = scale;
  uint64_t state = seed;
  auto uniform = [&](double bound) {
    // The shift keeps 53 bits, as many as a double holds exactly, and the divisor is 2^53. That
    // gives [0, 1), stretched to [-1, 1) and then to the bound.
    return static_cast<float>((static_cast<double>(NextRandom(&state) >> 11) / 9007199254740992.0 * 2.0 - 1.0) *
                              bound);
  };
  f.ft.resize(static_cast<size_t>(NNUE_INPUTS) * hidden);
  for (float &x : f.ft) x = uniform(0.1);
  f.ftBias.resize(hidden);
  // Biases start between 0.15 and 0.35, inside the range where the activation has a slope.
  for (float &x : f.ftBias) x = uniform(0.1) + 0.25f;
  f.out.resize(2 * hidden);
  // The bound shrinks as the layer grows, so the output sum does not grow with its width: 0.25 for
  // 16 units, 0.0625 for 256.
  for (float &x : f.out) x = uniform(1.0 / std::sqrt(static_cast<double>(hidden)));
  return f;
}

// The reverse of Quantise, apart from what rounding and clamping lost there. Size, activation and
// scale come from the network.
FloatNetwork Dequantise(const NnueNetwork &net) {
  FloatNetwork f;
  f.hidden = net.hidden;
  f.activation = net.activation;
  f.scale = net.scale;
  const int H = net.hidden;
  f.ft.resize(static_cast<size_t>(NNUE_INPUTS) * H);
  for (int i = 0; i < NNUE_INPUTS; i++)
    for (int j = 0; j < H; j++) f.ft[static_cast<size_t>(i) * H + j] = static_cast<float>(net.ftWeights[i][j]) / NNUE_QA;
  f.ftBias.resize(H);
  for (int j = 0; j < H; j++) f.ftBias[j] = static_cast<float>(net.ftBias[j]) / NNUE_QA;
  f.out.resize(2 * H);
  for (int q = 0; q < 2; q++)
    for (int j = 0; j < H; j++) f.out[q * H + j] = static_cast<float>(net.outWeights[q][j]) / NNUE_QB;
  // The output bias is added to products of an activation (NNUE_QA) and an output weight
  // (NNUE_QB), so it carries both factors.
  f.outBias = static_cast<float>(net.outBias) / (NNUE_QA * NNUE_QB);
  return f;
}

// Fills just the first `hidden` columns of the fixed-size arrays; the caller has to clear the rest
// beforehand.
void Quantise(const FloatNetwork &f, NnueNetwork *net) {
  const int H = f.hidden;
  net->hidden = H;
  net->activation = f.activation;
  net->scale = f.scale;
  auto q16 = [](double x, int bound) {
    // Rounds to nearest and then clamps, in that order, so the cast to int16_t cannot wrap.
    return static_cast<int16_t>(std::clamp<long>(std::lround(x), -bound, bound));
  };
  const int outBound = f.activation == NNUE_SCRELU ? NNUE_SCRELU_MAX_WEIGHT : 32767;
  for (int i = 0; i < NNUE_INPUTS; i++)
    for (int j = 0; j < H; j++) net->ftWeights[i][j] = q16(f.ft[static_cast<size_t>(i) * H + j] * NNUE_QA, 32767);
  for (int j = 0; j < H; j++) net->ftBias[j] = q16(f.ftBias[j] * NNUE_QA, 32767);
  for (int q = 0; q < 2; q++)
    for (int j = 0; j < H; j++) net->outWeights[q][j] = q16(f.out[q * H + j] * NNUE_QB, outBound);
  // Worked in double, since a float has too few digits for a product of this size; 2e9 stays
  // inside an int32_t.
  net->outBias = static_cast<int32_t>(
      std::clamp<double>(std::round(static_cast<double>(f.outBias) * NNUE_QA * NNUE_QB), -2e9, 2e9));
}

// The score from the side to move's view, in the units of the labels. It sets up fresh buffers at
// every call, which suits single positions.
double FloatEvaluate(const FloatNetwork &f, const TrainingPosition &t) {
  Sample s;
  s.count = Features(t, s.feat);
  Work w;
  w.Reset(f.hidden, false);
  return Forward(f, s, w) * f.scale;
}

// Adds the gradient of one position to *grad, whose arrays must already have the sizes of f and
// hold zeros if this position alone is wanted. It runs the same Backward as the training and
// returns the squared miss.
double PositionLossGradient(const FloatNetwork &f, const TrainingPosition &t, double k, double lambda,
                            FloatNetwork *grad) {
  const std::vector<Sample> one{MakeSample(t, k, lambda)};
  const uint32_t order = 0;
  Work w;
  w.Reset(f.hidden, true);
  Backward(f, one, &order, 0, 1, k, w);
  for (size_t i = 0; i < w.gFt.size(); i++) grad->ft[i] += w.gFt[i];
  for (int i = 0; i < f.hidden; i++) grad->ftBias[i] += w.gFtBias[i];
  for (int i = 0; i < 2 * f.hidden; i++) grad->out[i] += w.gOut[i];
  grad->outBias += static_cast<float>(w.gOutBias);
  return w.loss;
}

// Finds the k for which Curve(k * score) comes closest to the game results in squared error. Each
// evaluation goes over all positions, so the search reuses one of its two points every round.
double FitLabelScale(const std::vector<TrainingPosition> &positions) {
  auto error = [&](double k) {
    double sum = 0.0;
    for (const TrainingPosition &t : positions) {
      const double miss = t.packed.result * 0.5 - Curve(k * t.score);
      sum += miss * miss;
    }
    return sum;
  };
  // Golden-section search: the error has one minimum in k.
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  // The first points are 3.826 and 6.184. If the left one is better, hi becomes 6.184, 3.826 turns
  // into the right point, and only 2.368 has to be evaluated.
  double lo = kMinK, hi = kMaxK;
  double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
  double e1 = error(x1), e2 = error(x2);
  // Each round keeps 0.618 of the interval, so 60 rounds shrink it from 10 to far below a
  // millionth.
  for (int i = 0; i < 60; i++) {
    if (e1 < e2) {
      hi = x2, x2 = x1, e2 = e1;
      x1 = hi - ratio * (hi - lo), e1 = error(x1);
    } else {
      lo = x1, x1 = x2, e1 = e2;
      x2 = lo + ratio * (hi - lo), e2 = error(x2);
    }
  }
  return (lo + hi) / 2.0;
}

// Fills *order with all indices, the held-out ones first, and returns how many those are. With
// positions 1 and 3 of five held out it is 1, 3, 0, 2, 4 and the result is 2.
size_t ValidationSplit(size_t count, const std::vector<uint32_t> &games, int percent,
                       std::vector<uint32_t> *order) {
  order->clear();
  order->reserve(count);
  percent = std::clamp(percent, 0, 90);
  // Without game numbers each position counts as a game of its own; otherwise `games` needs an
  // entry for every position. Both passes ask the same question, so every index lands on exactly
  // one side.
  auto held_out = [&](size_t i) { return HeldOutGame(games.empty() ? i : games[i], percent); };
  for (size_t i = 0; i < count; i++)
    if (held_out(i)) order->push_back(static_cast<uint32_t>(i));
  const size_t held = order->size();
  for (size_t i = 0; i < count; i++)
    if (!held_out(i)) order->push_back(static_cast<uint32_t>(i));
  return held;
}

// Trains *f in place and returns one entry an epoch. Each batch runs Backward on several threads,
// gathers their gradients and takes one Adam step; each epoch ends with a pass over the held-out
// positions.
std::vector<EpochLoss> TrainNetwork(const TrainSettings &s,
                                    const std::vector<TrainingPosition> &positions, FloatNetwork *f,
                                    const std::vector<uint32_t> &games) {
  const auto began = std::chrono::steady_clock::now();
  // A k of 0 asks for the fit. The value is fixed before the samples are made, because it shapes
  // their targets as well as the loss.
  const double k = s.k > 0 ? s.k : FitLabelScale(positions);
  const double lambda = s.lambda / 100.0;
  const int threads = std::max(1, s.threads);
  std::vector<Sample> samples;
  samples.reserve(positions.size());
  for (const TrainingPosition &t : positions) samples.push_back(MakeSample(t, k, lambda));

  // The held-out games' positions first, then the training positions, which
  // a seeded shuffle reorders every epoch. Positions of one game are alike:
  // a game split between the two sides would flatter the validation loss.
  uint64_t state = s.seed;
  std::vector<uint32_t> order;
  const size_t held = ValidationSplit(samples.size(), games, s.validation, &order);
  // Fisher-Yates over [begin, end): the last place swaps with a random one up to and including
  // itself, then the range shortens by one. The state runs on between epochs, so each gets a new
  // order.
  auto shuffle = [&](size_t begin, size_t end) {
    for (size_t i = end; i > begin + 1; i--)
      std::swap(order[i - 1], order[begin + NextRandom(&state) % (i - begin)]);
  };
  printf("Training %zu positions, validating on %zu; hidden %d, k %.4f, lambda %d%%\n",
         order.size() - held, held, f->hidden, k, s.lambda);

  const int H = f->hidden;
  // The moments start at zero in each run, also when the weights come from an earlier network.
  Adam aFt, aFtBias, aOut, aOutBias;
  aFt.Init(f->ft.size());
  aFtBias.Init(H);
  aOut.Init(2 * H);
  aOutBias.Init(1);
  const float outBound = f->activation == NNUE_SCRELU ? kSquaredOutBound : kOutBound;
  std::vector<Work> work(threads);
  for (Work &w : work) w.Reset(H, true);
  int64_t step = 0;
  std::vector<EpochLoss> losses;
  const size_t batch = static_cast<size_t>(std::max(1, s.batch));
  for (int epoch = 1; epoch <= s.epochs; epoch++) {
    // Starts at `held`, so the validation positions never move into the training part.
    shuffle(held, order.size());
    // Adam at one rate settles in a band around the minimum; a smaller step
    // for the last epochs lets it go further down.
    const double rate = s.drop > 0 && epoch >= s.drop ? s.rate / 10.0 : s.rate;
    double lossSum = 0.0;
    for (size_t begin = held; begin < order.size(); begin += batch) {
      const size_t end = std::min(order.size(), begin + batch);
      const size_t share = (end - begin + threads - 1) / threads;
      std::vector<std::thread> pool;
      for (int t = 0; t < threads; t++) {
        pool.emplace_back([&, t] {
          const size_t from = std::min(end, begin + t * share), to = std::min(end, from + share);
          // The threads only read *f and write to their own Work, so no lock is needed; the
          // weights change after all of them have joined.
          Backward(*f, samples, order.data(), from, to, k, work[t]);
        });
      }
      for (std::thread &th : pool) th.join();
      // The threads' gradients, summed in a fixed order into the first.
      Work &g = work[0];
      // Float sums depend on their order, so this fixed one makes a run repeatable for the same
      // seed and thread count.
      for (int t = 1; t < threads; t++) {
        for (size_t i = 0; i < g.gFt.size(); i++) g.gFt[i] += work[t].gFt[i];
        for (int i = 0; i < H; i++) g.gFtBias[i] += work[t].gFtBias[i];
        for (int i = 0; i < 2 * H; i++) g.gOut[i] += work[t].gOut[i];
        g.gOutBias += work[t].gOutBias;
        g.loss += work[t].loss;
      }
      lossSum += g.loss;
      // The last batch may be short, so the mean uses its real size and not `batch`.
      const double mean = 1.0 / static_cast<double>(end - begin);
      step++;
      const float gOutBias = static_cast<float>(g.gOutBias);
      aFt.Step(f->ft.data(), g.gFt.data(), g.gFt.size(), mean, rate, step, kFtBound);
      aFtBias.Step(f->ftBias.data(), g.gFtBias.data(), H, mean, rate, step, kFtBound);
      aOut.Step(f->out.data(), g.gOut.data(), 2 * H, mean, rate, step, outBound);
      // A hidden unit's bound times an output weight's, as the bias is quantised with both
      // factors.
      aOutBias.Step(&f->outBias, &gOutBias, 1, mean, rate, step, kFtBound * kOutBound);
      // Without this the next batch would add to the old gradients.
      for (Work &w : work) w.Reset(H, true);
    }
    EpochLoss e;
    // Summed while the weights were still moving, each batch before its own step, whereas the
    // validation loss belongs to the weights at the epoch's end. The two are therefore not
    // measured on the same network.
    e.train = order.size() > held ? lossSum / static_cast<double>(order.size() - held) : 0.0;
    e.validation = MeanLoss(*f, samples, order, 0, held, k, threads);
    e.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    losses.push_back(e);
    printf("Epoch %d/%d: training loss %.6f, validation loss %.6f (%.1f s)\n", epoch, s.epochs, e.train,
           e.validation, e.seconds);
    fflush(stdout);
  }
  return losses;
}

// Reads the data, starts or loads a network, trains it, quantises it and writes it. Returns 1 for
// success and 0 after a failure.
int RunTrainer(const TrainSettings &s) {
  // Hours of epochs are not spent on a network that cannot be saved.
  if (!OutputWritable(s.out.c_str()) || (!s.csv.empty() && !OutputWritable(s.csv.c_str()))) return 0;
  std::vector<TrainingPosition> positions;
  std::vector<uint32_t> games;
  std::string error;
  uint32_t gameCount = 0;
  std::vector<std::string> files{s.data};
  files.insert(files.end(), s.more_data.begin(), s.more_data.end());
  for (const std::string &file : files) {
    const auto began = std::chrono::steady_clock::now();
    const size_t before = positions.size();
    const uint32_t gamesBefore = gameCount;
    // Game numbering continues from file to file. If each file began at 0 again, unrelated games
    // would share a number and be held out together.
    if (!ReadTrainingData(file.c_str(), positions, games, gamesBefore, &gameCount, &error)) {
      printf("%s\n", error.c_str());
      return 0;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double read = static_cast<double>(positions.size() - before);
    printf("Read %.0f positions of %u games from %s in %.2f s (%.0f a second)\n", read,
           gameCount - gamesBefore, file.c_str(), seconds, seconds > 0 ? read / seconds : 0.0);
  }
  // Without positions there would be nothing to fit k or train on.
  if (positions.empty()) {
    printf("%s: no positions\n", s.data.c_str());
    return 0;
  }
  FloatNetwork f;
  if (!s.warm.empty()) {
    auto start = std::make_unique<NnueNetwork>();
    if (!NnueLoadFile(s.warm.c_str(), start.get(), &error)) {
      printf("%s\n", error.c_str());
      return 0;
    }
    // A warm start takes size, activation and scale from the file, so those options have no
    // effect; the seed still drives the shuffle.
    f = Dequantise(*start);
  } else {
    // TrainOption checks the range alone, so a size such as 20 gets through there and is refused
    // here.
    if (s.hidden < NNUE_HIDDEN_STEP || s.hidden > NNUE_MAX_HIDDEN || s.hidden % NNUE_HIDDEN_STEP) {
      printf("Hidden size %d: a multiple of 16 from 16 to 512\n", s.hidden);
      return 0;
    }
    if (s.scale < 1 || s.scale > NNUE_MAX_SCALE) {
      printf("Scale %d: 1 to %d\n", s.scale, NNUE_MAX_SCALE);
      return 0;
    }
    f = NewFloatNetwork(s.hidden, s.activation, s.scale, s.seed);
  }
  const std::vector<EpochLoss> losses = TrainNetwork(s, positions, &f, games);
  auto net = std::make_unique<NnueNetwork>();
  // Quantise leaves the columns past the hidden size untouched, so they have to be zero before it
  // runs.
  std::memset(net.get(), 0, sizeof *net);
  Quantise(f, net.get());
  if (!NnueWriteFile(s.out.c_str(), *net, &error)) {
    printf("%s\n", error.c_str());
    return 0;
  }
  printf("Network written to %s\n", s.out.c_str());
  if (!s.csv.empty()) {
    // The network is already written at this point; a failure here changes the result of the run
    // but does not remove it.
    if (!WriteCsv(s.csv, losses)) {
      printf("%s: write failed\n", s.csv.c_str());
      return 0;
    }
    printf("Losses written to %s\n", s.csv.c_str());
  }
  return 1;
}
