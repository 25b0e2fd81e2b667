// SetBoard takes any text: it never reads past the end, never places a man
// outside the rank it reads, and always leaves a consistent set of bitboards.
// The form check that UCI and protocol 2 apply agrees with it: a text it
// accepts is read square for square with its side to move, and a text it
// refuses gets a reason.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "board/board.h"
#include "util/fenform.h"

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

  const std::vector<std::string> fields = FenFields(text);
  std::string checked, why;
  if (!CheckFenForm(fields, false, checked, why)) {
    if (why.empty()) abort();
    return 0;
  }
  Board read{};
  SetBoard(&read, checked.c_str());
  int sq = 0;
  for (const char c : fields[0]) {
    if (c == '/') continue;
    if (sq >= 64) abort();
    if (c >= '1' && c <= '8') {
      for (int k = 0; k < c - '0'; k++) {
        if (sq >= 64 || read.Squares[sq++] != 0) abort();
      }
    } else if (read.Squares[sq++] != CharToPiece(c)) {
      abort();
    }
  }
  if (sq != 64) abort();
  if (read.side != (fields[1] == "w" ? WHITE : BLACK)) abort();
  return 0;
}
