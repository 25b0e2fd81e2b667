// SetBoard takes any text: it never reads past the end, never places a man
// outside the rank it reads, and always leaves a consistent set of bitboards.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_util.h"
#include "board/board.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetupEngine(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Exactly the bytes, no terminator beyond them but the one SetBoard needs.
  std::string text(reinterpret_cast<const char *>(data), size);
  Board b{};
  SetBoard(&b, text.c_str());
  if (b.All != (b.WhitePieces | b.BlackPieces)) abort();
  for (int sq = 0; sq < 64; sq++) {
    const bool occupied = b.Squares[sq] != 0;
    if (occupied != ((b.All >> sq) & 1)) abort();
  }
  if (b.ep < -1 || b.ep > 63 || b.castle < 0 || b.castle > 15) abort();
  char fen[FEN_SIZE];
  BoardToFEN(&b, fen);
  if (strlen(fen) >= FEN_SIZE) abort();
  return 0;
}
