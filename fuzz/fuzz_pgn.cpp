// The PGN game reader takes any bytes as a PGN file: it reads game after
// game until the end, every game it returns replays legally from the
// initial position, and the winner is White, Black or nobody.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_util.h"
#include "board/board.h"
#include "book/book.h"
#include "book/pgn.h"
#include "moves/moves.h"

namespace {

// Bounds the games read from one input; each game consumes at least a byte.
constexpr int kMaxGames = 1000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetupEngine(true);
  // The reader reports bad games on both streams; keep that off the terminal.
  // The sanitizers and the fuzzer write their reports past these streams.
  if (FILE *null = std::fopen("/dev/null", "w")) stderr = null;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : std::tmpfile();
  if (!f) return 0;
  std::vector<MOVE> moves;
  int winner = -1, rating = -1;
  for (int games = 0; games < kMaxGames; games++) {
    const bool more = ImportPGNGame(f, moves, &winner, &rating);
    if (winner < 0 || winner > 2) abort();
    if (moves.size() > MAX_GAME_PLIES) abort();
    if (more && moves.empty()) abort();

    Board b{};
    SetBoard(&b, START_FEN);
    for (const MOVE m : moves) {
      if (!IsLegalMove(&b, m)) abort();
      DoMove(&b, m);
    }
    if (!more && std::feof(f)) break;
  }
  std::fclose(f);
  return 0;
}
