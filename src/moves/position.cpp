// Set-up positions: the checks every reader shares.
#include "moves/position.h"

#include "board/board.h"
#include "board/record.h"
#include "moves/checks.h"
#include "util/fenform.h"

namespace {

// Row 0 is rank 8, row 7 rank 1 (a8 = 0, h1 = 63).
bool OnBackRank(int sq) { return sq < 8 || sq >= 56; }

// Reads fen into b and says why the engine cannot play from it, or nullptr.
const char *ReadPosition(const char *fen, Board *b) {
  if (!CastlingFieldFits(fen)) return "the castling rights name a king or rook that is not there";
  ReadFEN(b, fen);
  return PositionFault(*b);
}

}  // namespace

bool PossibleEnPassant(const Board &b, int ep) {
  if (ep < 0 || ep > 63) return false;
  const bool white = b.side == WHITE;
  if (ep / 8 != (white ? 2 : 5)) return false;  // rank 6 for White, rank 3 for Black
  const int pawn = white ? ep + 8 : ep - 8, origin = white ? ep - 8 : ep + 8;
  return b.Squares[pawn] == (white ? -PAWN : PAWN) && b.Squares[ep] == EMPTY &&
         b.Squares[origin] == EMPTY;
}

const char *PositionFault(const Board &b) {
  int kings[2] = {0, 0}, men[2] = {0, 0};
  bool pawn_at_edge = false;
  for (int sq = 0; sq < 64; sq++) {
    const int code = b.Squares[sq];
    if (code == EMPTY) continue;
    const int side = code > 0 ? WHITE : BLACK;
    men[side]++;
    if (code == KING || code == -KING) kings[side]++;
    if ((code == PAWN || code == -PAWN) && OnBackRank(sq)) pawn_at_edge = true;
  }
  if (kings[WHITE] != 1 || kings[BLACK] != 1) return "each side needs exactly one king";
  if (men[WHITE] > MAX_MEN_A_SIDE || men[BLACK] > MAX_MEN_A_SIDE)
    return "a side has more than 16 men";
  if (pawn_at_edge) return "a pawn stands on the first or last rank";
  // The king squares come from the placement, which holds one king a side.
  if (InCheck(&b, 1 - b.side)) return "the side not to move is in check";
  return nullptr;
}

int HomeCastlingRights(const Board &b) {
  const int8_t *sq = b.Squares;
  int rights = 0;
  if (b.chess960) {
    // Each right's king on its back rank, its rook where the right says.
    for (int right = 0; right < 4; right++) {
      const int side = right >> 1, k = side == WHITE ? b.WhiteKingSquare : b.BlackKingSquare;
      const int r = b.castleRook[right];
      const bool kingHome = sq[k] == (side == WHITE ? KING : -KING) && k / 8 == r / 8;
      const bool wing = (right & 1) ? r < k : r > k;
      if (kingHome && wing && sq[r] == (side == WHITE ? ROOK : -ROOK)) rights |= 1 << right;
    }
    return rights;
  }
  if (sq[60] == KING && sq[63] == ROOK) rights |= 1;
  if (sq[60] == KING && sq[56] == ROOK) rights |= 2;
  if (sq[4] == -KING && sq[7] == -ROOK) rights |= 4;
  if (sq[4] == -KING && sq[0] == -ROOK) rights |= 8;
  return rights;
}

void DropImpossibleRights(Board *b) {
  b->castle &= HomeCastlingRights(*b);
  if (b->ep != -1 && !PossibleEnPassant(*b, b->ep)) b->ep = -1;
  GenerateHashKey(b);
}

const char *SetUpPosition(const char *fen) {
  Board b = Current_Board;
  if (const char *why = ReadPosition(fen, &b)) return why;
  DropImpossibleRights(&b);
  Current_Board = b;
  ClearRecord(Current_Board);
  return nullptr;
}

std::string PositionTextFault(const std::string &text, std::string *fen) {
  std::string four, why;
  if (!CheckFenForm(FenFields(text), Chess960, four, why)) return why;
  Board b = Current_Board;
  if (const char *fault = ReadPosition(four.c_str(), &b)) return fault;
  if (fen) *fen = four;
  return "";
}
