// Feeds arbitrary bytes to the network file reader. It either refuses them,
// saying why and leaving the network in force as it was, or accepts a
// network that evaluates the same with either code path and writes back
// as the very bytes it was read from. Random bytes rarely carry the right
// checksum, so each input is also read with its checksum made right.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/nnue.h"
#include "fuzz_util.h"

namespace {

std::unique_ptr<NnueNetwork> Sentinel() {
  auto net = std::make_unique<NnueNetwork>();
  std::memset(net.get(), 0x5A, sizeof *net);
  net->hidden = 16;
  net->activation = NNUE_CRELU;
  net->scale = 1;
  return net;
}

void Check(const std::vector<uint8_t> &bytes) {
  static const auto before = Sentinel();
  static auto net = std::make_unique<NnueNetwork>();
  *net = *before;
  std::string error;
  if (!NnueParse(bytes.data(), bytes.size(), net.get(), &error)) {
    if (error.empty() || std::memcmp(net.get(), before.get(), sizeof *net) != 0) std::abort();
    return;
  }
  if (NnueSerialize(*net) != bytes) std::abort();
  static NnueAccumulator a, v;
  Board b{};
  SetBoard(&b, START_FEN);
  NnueRefresh(*net, b, &a, NNUE_PORTABLE);
  NnueRefresh(*net, b, &v, NnueBestPath());
  for (int side = 0; side < 2; side++) {
    const int score = NnueEvaluate(*net, a, side, NNUE_PORTABLE);
    if (score != NnueEvaluate(*net, v, side, NnueBestPath())) std::abort();
    if (score <= -MATE_BOUND || score >= MATE_BOUND) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetupEngine(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  Check(bytes);
  if (size >= NNUE_HEADER_BYTES) {
    const uint64_t sum = NnueChecksum(data + NNUE_HEADER_BYTES, size - NNUE_HEADER_BYTES);
    for (int i = 0; i < 8; i++) bytes[40 + i] = static_cast<uint8_t>(sum >> (8 * i));
    Check(bytes);
  }
  return 0;
}
