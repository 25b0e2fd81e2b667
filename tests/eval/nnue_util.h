// Networks of random weights for the tests of the network evaluation.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "eval/nnue.h"
#include "moves/moves.h"
#include "tune/tune.h"

// A network of random weights from a seed; `spread` bounds the first layer's
// weights (large ones make the int16 sums wrap).
inline std::unique_ptr<NnueNetwork> RandomNetwork(int hidden, int activation, uint64_t seed,
                                                  int spread) {
  auto net = std::make_unique<NnueNetwork>();
  std::memset(net.get(), 0, sizeof *net);
  net->hidden = hidden;
  net->activation = activation;
  net->scale = 400;
  auto draw = [&](int bound) {
    return static_cast<int16_t>(static_cast<int>(TuneRandom(&seed) % (2 * bound + 1)) - bound);
  };
  for (auto &row : net->ftWeights)
    for (int i = 0; i < hidden; i++) row[i] = draw(spread);
  for (int i = 0; i < hidden; i++) net->ftBias[i] = draw(spread);
  const int outBound = activation == NNUE_SCRELU ? NNUE_SCRELU_MAX_WEIGHT : 2000;
  for (auto &row : net->outWeights)
    for (int i = 0; i < hidden; i++) row[i] = draw(outBound);
  net->outBias = draw(20000);
  return net;
}

// The legal moves of b, in the generator's order.
inline std::vector<MOVE> LegalMoves(Board b) {
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&b, b.side, list);
  std::vector<MOVE> legal;
  for (MOVE *m = list; m < end; m++)
    if (IsLegalMove(&b, *m)) legal.push_back(*m);
  return legal;
}
