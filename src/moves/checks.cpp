// Check detection. The result of the check tests is the type of a checking
// man, so that the callers can skip interpositions against pawn, knight and
// king checks.
#include "moves/checks.h"

#include <cstdlib>

#include "board/bits.h"
#include "board/tables.h"
#include "moves/lines.h"

namespace {

// Of the men in `attacks`, a rook-like or bishop-like slider of the enemy
// gives its own type, else a queen gives 5.
inline int SliderType(BITBOARD attacks, BITBOARD slider, int sliderType, BITBOARD queens) {
  if (attacks & slider) return sliderType;
  if (attacks & queens) return QUEEN;
  return 0;
}

}  // namespace

// Cheapest tests first; a sliding table is read only when an enemy slider
// stands on the line at all.
int InCheck(const Board *b, int side) {
  if (KingMoves[b->WhiteKingSquare] & Mask[b->BlackKingSquare]) return KING;

  int k;
  BITBOARD rooks, bishops, queens;
  if (side == WHITE) {
    k = b->WhiteKingSquare;
    if (k >= 16 && (PawnAttacksWhite[k] & b->BlackPawns)) return PAWN;
    if (KnightMoves[k] & b->BlackKnights) return KNIGHT;
    rooks = b->BlackRooks;
    bishops = b->BlackBishops;
    queens = b->BlackQueens;
  } else {
    k = b->BlackKingSquare;
    if (k < 48 && (PawnAttacksBlack[k] & b->WhitePawns)) return PAWN;
    if (KnightMoves[k] & b->WhiteKnights) return KNIGHT;
    rooks = b->WhiteRooks;
    bishops = b->WhiteBishops;
    queens = b->WhiteQueens;
  }

  const BITBOARD straight = rooks | queens;
  if (straight & RankMask[k >> 3]) {
    const int t = SliderType(RankAttacks(b, k), rooks, ROOK, queens);
    if (t) return t;
  }
  if (straight & FileMask[k & 7]) {
    const int t = SliderType(FileAttacks(b, k), rooks, ROOK, queens);
    if (t) return t;
  }
  const BITBOARD diagonal = bishops | queens;
  if (diagonal & DiagMaska1h8[k]) {
    const int t = SliderType(DiagA1H8Attacks(b, k), bishops, BISHOP, queens);
    if (t) return t;
  }
  if (diagonal & DiagMaska8h1[k]) {
    const int t = SliderType(DiagA8H1Attacks(b, k), bishops, BISHOP, queens);
    if (t) return t;
  }
  return 0;
}

// A move changes the checks on the king only through the man now on `to`
// and the line it opened at `from`; castling and en passant move further
// men and get the full test.
int GivesCheck(const Board *b, MOVE m) {
  const int side = b->side;
  if (m & (MOVE_CASTLE | MOVE_EP)) return InCheck(b, side);

  const int from = MoveFrom(m), to = MoveTo(m);
  const int k = side == WHITE ? b->WhiteKingSquare : b->BlackKingSquare;
  const BITBOARD king = Mask[k];

  // Direct check by the man on `to`.
  switch (std::abs(b->Squares[to])) {
    case PAWN:
      if ((side == WHITE ? PawnAttacksBlack[to] : PawnAttacksWhite[to]) & king) return PAWN;
      break;
    case KNIGHT:
      if (KnightMoves[to] & king) return KNIGHT;
      break;
    case ROOK:
      if (RookAttacks(b, to) & king) return ROOK;
      break;
    case BISHOP:
      if (BishopAttacks(b, to) & king) return BISHOP;
      break;
    case QUEEN:
      if ((RookAttacks(b, to) | BishopAttacks(b, to)) & king) return QUEEN;
      break;
    default:
      break;
  }

  // Discovered check through `from`.
  if (!(QueenMask[k] & Mask[from])) return 0;
  BITBOARD rooks, bishops, queens;
  if (side == WHITE) {
    rooks = b->BlackRooks;
    bishops = b->BlackBishops;
    queens = b->BlackQueens;
  } else {
    rooks = b->WhiteRooks;
    bishops = b->WhiteBishops;
    queens = b->WhiteQueens;
  }
  if (RookMask[k] & Mask[from]) {
    const BITBOARD straight = rooks | queens;
    if (!(straight & RookMask[k])) return 0;
    if ((from >> 3) == (k >> 3)) {
      if (!(straight & RankMask[k >> 3])) return 0;
      return SliderType(RankAttacks(b, k), rooks, ROOK, queens);
    }
    return SliderType(FileAttacks(b, k), rooks, ROOK, queens);
  }
  const BITBOARD diagonal = bishops | queens;
  if (!(diagonal & BishopMask[k])) return 0;
  if (diagonal & DiagMaska1h8[k]) {
    const int t = SliderType(DiagA1H8Attacks(b, k), bishops, BISHOP, queens);
    if (t) return t;
  }
  if (diagonal & DiagMaska8h1[k]) return SliderType(DiagA8H1Attacks(b, k), bishops, BISHOP, queens);
  return 0;
}
