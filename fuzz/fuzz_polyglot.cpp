// The Polyglot book reader takes any bytes as a .bin file: it keeps only a
// file of whole, key-sorted entries that all hold a move, and a lookup
// offers only legal moves of the position, through the start position and
// the book's own lines a few plies deep.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_util.h"
#include "board/board.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "moves/moves.h"

namespace {

constexpr int kPlies = 6;             // book moves followed from the start
constexpr size_t kDecoded = 64;       // entries decoded in the start position

std::string BookPath() {
  return "/tmp/caldrix_fuzz_polyglot_" + std::to_string(getpid()) + ".bin";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetupEngine(true);
  std::atexit([] { unlink(BookPath().c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = BookPath();
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size && std::fwrite(data, 1, size, f) != size) abort();
  if (std::fclose(f) != 0) abort();

  int positions = -1;
  const bool loaded = LoadPolyglotBook(path.c_str(), &positions);
  if (loaded && size != PolyglotBook.size() * POLYGLOT_ENTRY_BYTES) abort();
  if (!loaded) {
    if (!PolyglotBook.empty()) abort();
    return 0;
  }
  for (size_t k = 1; k < PolyglotBook.size(); k++) {
    if (PolyglotBook[k].key < PolyglotBook[k - 1].key) abort();
  }

  Board b{};
  SetBoard(&b, START_FEN);
  for (size_t k = 0; k < PolyglotBook.size() && k < kDecoded; k++) {
    const MOVE m = PolyglotToMove(&b, PolyglotBook[k].move);
    if (m != NO_MOVE && !IsLegalMove(&b, m)) abort();
  }
  for (int ply = 0; ply < kPlies && PolyglotLoaded(); ply++) {
    MOVE moves[MAX_MOVES];
    int weights[MAX_MOVES];
    const int n = PolyglotMoves(&b, moves, weights);
    if (n < 0 || n > MAX_MOVES) abort();
    for (int k = 0; k < n; k++) {
      if (!IsLegalMove(&b, moves[k]) || weights[k] < 0 || weights[k] > 65535) abort();
    }
    if (n == 0) break;
    DoMove(&b, moves[0]);
  }
  FreePolyglotBook();
  return 0;
}
