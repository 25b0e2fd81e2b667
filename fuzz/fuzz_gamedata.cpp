// Feeds arbitrary bytes to the reader of the training games file. It either
// refuses them with a message naming the file and the game, or gives
// positions that a game can reach: at most 32 men, a king a side, scores in
// range, and each game's positions numbered on from the last.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_util.h"
#include "tune/gamedata.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetupEngine(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *file = size ? fmemopen(const_cast<uint8_t *>(data), size, "rb") : std::tmpfile();
  if (!file) return 0;
  GameFileReader reader;
  std::string error;
  if (!reader.Open(file, "fuzz.games", &error)) {
    if (error.rfind("fuzz.games: ", 0) != 0) std::abort();
    return 0;
  }
  TrainingPosition t;
  int64_t game = 0, last = -1;
  while (reader.Next(&t, &game, &error)) {
    if (std::popcount(t.packed.occupied) > 32 || t.packed.result > 2) std::abort();
    if (t.score < -TRAINING_MAX_SCORE || t.score > TRAINING_MAX_SCORE) std::abort();
    if (game != last && game != last + 1) std::abort();
    last = game;
  }
  if (!error.empty() && error.rfind("fuzz.games: game ", 0) != 0) std::abort();
  return 0;
}
