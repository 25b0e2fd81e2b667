// The position editor takes any lines as its input: whatever it is told,
// it leaves a position whose bitboards agree with its squares and whose
// castling and en-passant fields are in range, in which every generated
// move can be made and unmade without harm, and exactly so while no side
// has a second king (the record keeps one king square per side).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_util.h"
#include "board/board.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "ui/nav.h"

namespace {

const char *const kStarts[] = {
    START_FEN,
    "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R b KQkq -",
    "8/8/8/8/8/8/8/8 w - -",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
};
constexpr int kStartCount = sizeof kStarts / sizeof kStarts[0];

void CheckConsistent(const Board &b) {
  if (b.All != (b.WhitePieces | b.BlackPieces)) abort();
  if (b.WhitePieces & b.BlackPieces) abort();
  for (int sq = 0; sq < 64; sq++) {
    const int piece = b.Squares[sq];
    if (piece < -KING || piece > KING) abort();
    if ((piece != 0) != (((b.All >> sq) & 1) != 0)) abort();
    if (piece > 0 && !((b.WhitePieces >> sq) & 1)) abort();
    if (piece < 0 && !((b.BlackPieces >> sq) & 1)) abort();
  }
  if (b.castle < 0 || b.castle > 15 || b.ep < -1 || b.ep > 63) abort();
  if (b.side != WHITE && b.side != BLACK) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetupEngine(true);
  return 0;
}

// The first byte picks the position being edited; the rest is the editor's input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  SetBoard(&Current_Board, kStarts[data[0] % kStartCount]);

  FILE *in = size > 1 ? fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "r") : std::tmpfile();
  if (!in) return 0;
  FILE *keep = stdin;
  stdin = in;
  EditMode();
  stdin = keep;
  std::fclose(in);

  const Board edited = Current_Board;
  CheckConsistent(edited);
  char fen[FEN_SIZE];
  BoardToFEN(&edited, fen);
  if (strlen(fen) >= FEN_SIZE) abort();

  // The engine goes on from here with the move generator: every move it
  // offers must leave the position exactly as it was once taken back.
  Board b = edited;
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&b, b.side, list);
  if (end < list || end > list + MAX_MOVES) abort();
  int kings[2] = {0, 0};
  for (int sq = 0; sq < 64; sq++) {
    if (edited.Squares[sq] == KING) kings[WHITE]++;
    if (edited.Squares[sq] == -KING) kings[BLACK]++;
  }
  const bool exact = kings[WHITE] <= 1 && kings[BLACK] <= 1;
  for (MOVE *p = list; p < end; p++) {
    const UNDO u = DoMove(&b, *p);
    UndoMove(&b, *p, u);
    if (exact && memcmp(&b, &edited, sizeof b) != 0) abort();
    b = edited;
  }
  return 0;
}
