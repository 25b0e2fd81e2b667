// Feeds arbitrary bytes to the reader of the tapered weights file. It either
// refuses the input with a message naming a line, leaving the set as it was,
// or accepts it with every value inside its range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pers/pers.h"
#include "pers/weights.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  init_personality();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *file = size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : std::tmpfile();
  if (!file) return 0;
  PhaseWeights w;
  std::memset(&w, 0x5A, sizeof w);
  const PhaseWeights before = w;
  std::string error;
  const bool ok = ReadPhaseWeights(file, "fuzz.wts", &w, &error);
  std::fclose(file);

  if (!ok) {
    if (std::memcmp(&w, &before, sizeof w) != 0) std::abort();
    if (error.rfind("fuzz.wts:", 0) != 0) std::abort();
    return 0;
  }
  for (int i = 0; i < PHASE_TERM_COUNT; ++i) {
    const PhaseScore v = PhaseTerm(w.terms, i);
    const PhaseWeightRow &r = PhaseRow(i);
    if (r.min >= r.max) std::abort();
    if (v.mg < r.min || v.mg > r.max || v.eg < r.min || v.eg > r.max) std::abort();
  }
  for (const auto &table : w.pst)
    for (const PhaseScore &v : table)
      if (v.mg < PST_MIN || v.mg > PST_MAX || v.eg < PST_MIN || v.eg > PST_MAX) std::abort();
  return 0;
}
