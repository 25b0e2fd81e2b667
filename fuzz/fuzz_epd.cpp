// The EPD line reader takes any bytes, line by line: every field it fills
// fits its buffer, and for a usable line the position sets up and every
// generated move is matched against the best moves without harm and
// without changing the position.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_util.h"
#include "board/board.h"
#include "epd/epd.h"
#include "moves/moves.h"

namespace {

constexpr int kMaxLines = 16;

bool Terminated(const char *text, size_t size) { return memchr(text, '\0', size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetupEngine(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  size_t start = 0;
  for (int n = 0; n < kMaxLines && start < text.size(); n++) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start + 1);
    start = end + 1;

    char position[EPD_POS_SIZE];
    EpdBest best;
    char id[EPD_ID_SIZE];
    memset(position, 'x', sizeof position);
    memset(best, 'x', sizeof best);
    memset(id, 'x', sizeof id);
    const int usable = ParseEPD(line.c_str(), position, best, id);
    if (usable != 0 && usable != 1) abort();
    if (!Terminated(position, sizeof position) || !Terminated(id, sizeof id)) abort();
    for (int i = 0; i < EPD_BEST_COUNT; i++) {
      if (!Terminated(best[i], EPD_BEST_SIZE)) abort();
    }
    if (!usable) continue;

    SetBoard(&Current_Board, position);
    const Board before = Current_Board;
    MOVE list[MAX_MOVES];
    Board b = Current_Board;
    MOVE *last = GenerateMoves(&b, b.side, list);
    for (MOVE *p = list; p < last; p++) CorrectMove(*p, best);
    if (memcmp(&before, &Current_Board, sizeof before) != 0) abort();
  }
  return 0;
}
