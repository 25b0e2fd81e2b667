// ParseMove takes any text on a set of positions: no crash, no read beyond
// the text, the caller's position unchanged, and any move it returns is a
// legal move of the position.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "fuzz_util.h"
#include "moves/checks.h"
#include "moves/moveparse.h"
#include "moves/moves.h"

namespace {

const char *const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
    "3r3k/4P3/8/8/8/8/8/K7 w - -",
    "4k3/8/8/8/8/2n5/1P1B4/4K3 w - -",
    "4k3/8/8/5B2/8/8/8/1Q2KB2 w - -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -",
    "8/1P4k1/8/8/8/8/6p1/K7 b - -",
};
constexpr int kCount = sizeof kPositions / sizeof kPositions[0];

bool IsLegal(Board b, MOVE m) {
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&b, b.side, list);
  for (MOVE *p = list; p < end; p++) {
    if (*p != m) continue;
    if (IsCastle(m)) return IsLegalCastle(&b, m) != 0;
    const UNDO u = DoMove(&b, m);
    const bool ok = InCheck(&b, 1 - b.side) == 0;
    UndoMove(&b, m, u);
    return ok;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetupEngine(false);
  return 0;
}

// The first byte picks the position and the mode; the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const int pick = data[0];
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);

  SetBoard(&Current_Board, kPositions[pick % kCount]);
  const int reading = ((pick >> 4) & 1 ? READ_XBOARD : 0) | ((pick >> 5) & 1 ? READ_PGN : 0);
  if (pick & 0x40) mvno = MAX_GAME - 1;
  const Board before = Current_Board;

  const MOVE m = ParseMove(text.c_str(), Current_Board, pick >> 7, reading);
  if (memcmp(&before, &Current_Board, sizeof before) != 0) abort();
  if (m != NO_MOVE && (mvno == MAX_GAME - 1 || !IsLegal(Current_Board, m))) abort();
  mvno = 0;
  return 0;
}
