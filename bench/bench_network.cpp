// The network's cost in search speed: the bench positions searched to their
// depths with the shipped personality (the tapered evaluation), then with a
// network of random weights evaluating instead. Speed does not depend on the
// weights, only on the width; the trees differ, so compare rates, not
// nodes. Each rate is the median over the rounds, by processor time.
//
// Usage: bench_network [rounds] [hidden] [activation 0|1]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "eval/network.h"
#include "eval/nnue.h"
#include "search/hash.h"
#include "shell/bench.h"

namespace {

constexpr int DEFAULT_ROUNDS = 3;
constexpr int DEFAULT_HIDDEN = 256;

// Small random weights from a fixed seed: a network like a trained one in
// every respect that costs time.
std::unique_ptr<NnueNetwork> RandomNetwork(int hidden, int activation) {
  auto net = std::make_unique<NnueNetwork>();
  std::memset(net.get(), 0, sizeof *net);
  net->hidden = hidden;
  net->activation = activation;
  net->scale = 400;
  uint64_t state = 0x9e3779b97f4a7c15ULL;
  auto draw = [&](int bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int16_t>(static_cast<int>((state >> 33) % (2 * bound + 1)) - bound);
  };
  for (auto &row : net->ftWeights)
    for (int i = 0; i < hidden; i++) row[i] = draw(40);
  for (int i = 0; i < hidden; i++) net->ftBias[i] = draw(80);
  for (auto &row : net->outWeights)
    for (int i = 0; i < hidden; i++) row[i] = draw(activation == NNUE_SCRELU ? 100 : 60);
  return net;
}

struct Rate {
  uint64_t nodes;
  double nps;  // median, processor time
};

Rate Measure(int rounds) {
  std::vector<double> rates;
  uint64_t nodes = 0;
  for (int r = 0; r < rounds; r++) {
    const BenchRun run = RunBench(false);
    nodes = run.nodes;
    rates.push_back(static_cast<double>(run.nodes) / run.cpu);
  }
  std::sort(rates.begin(), rates.end());
  return {nodes, rates[rates.size() / 2]};
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : DEFAULT_ROUNDS;
  const int hidden = argc > 2 ? atoi(argv[2]) : DEFAULT_HIDDEN;
  const int activation = argc > 3 ? atoi(argv[3]) : NNUE_SCRELU;

  SetupBench(true);
  const Rate tapered = Measure(rounds);

  const std::string path = "/tmp/bench_network_" + std::to_string(hidden) + ".nnue";
  std::string error;
  if (!NnueWriteFile(path.c_str(), *RandomNetwork(hidden, activation), &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::snprintf(EVAL_FILE, sizeof EVAL_FILE, "%s", path.c_str());
  LoadEvalFile();
  std::remove(path.c_str());
  if (!EvalFileInUse) return 1;
  const Rate network = Measure(rounds);
  FreeHash();

  printf("tapered evaluation: %llu nodes, %.0f nodes/s\n",
         static_cast<unsigned long long>(tapered.nodes), tapered.nps);
  printf("network, %d hidden, %s: %llu nodes, %.0f nodes/s (%.2fx the tapered rate)\n", hidden,
         activation == NNUE_SCRELU ? "squared clipped ReLU" : "clipped ReLU",
         static_cast<unsigned long long>(network.nodes), network.nps, network.nps / tapered.nps);
  return 0;
}
