#include "moves/attacks.h"

#include <algorithm>
#include <cstdlib>

#include "board/bits.h"
#include "board/tables.h"

namespace {

// The exchange can last at most one capture per man on the board.
constexpr int MAX_SWAPS = 34;

// The first occupied square beyond `from` in steps of `step` (whose file
// changes by `file_step` each time), or -1 when the board's edge comes first.
int FirstOccupied(const Board *b, int from, int step, int file_step) {
  int sq = from;
  for (;;) {
    int file = sq & 7;
    if (file + file_step < 0 || file + file_step > 7) return -1;
    sq += step;
    if (sq < 0 || sq > 63) return -1;
    if (b->Squares[sq] != EMPTY) return sq;
  }
}

}  // namespace

BITBOARD AttacksTo(const Board *b, int square) {
  BITBOARD attackers = (b->BlackPawns & PawnAttacksWhite[square]) |
                       (b->WhitePawns & PawnAttacksBlack[square]);
  attackers |= (b->WhiteKnights | b->BlackKnights) & KnightMoves[square];
  attackers |= KingMoves[square] & (Mask[b->WhiteKingSquare] | Mask[b->BlackKingSquare]);

  const int row = square >> 3;
  const int col = square & 7;
  const BITBOARD queens = b->WhiteQueens | b->BlackQueens;
  const BITBOARD straight = b->WhiteRooks | b->BlackRooks | queens;
  const BITBOARD diagonal = b->WhiteBishops | b->BlackBishops | queens;

  // Each sliding lookup is skipped when its line holds no slider that could use it.
  if (straight & RankMask[row])
    attackers |= MovesRank[square][(b->All >> (8 * row)) & 255] & straight;
  if (straight & FileMask[col])
    attackers |= MovesFile[square][(b->R90 >> (8 * col)) & 255] & straight;
  if (diagonal & DiagMaska1h8[square])
    attackers |= Movesa1h8[square][(b->R45 >> DiagShifts_a1h8[square]) & DiagonalMask_a1h8[square]] &
                 diagonal;
  if (diagonal & DiagMaska8h1[square])
    attackers |= Movesa8h1[square][(b->L45 >> DiagShifts_a8h1[square]) & DiagonalMask_a8h1[square]] &
                 diagonal;
  return attackers;
}

BITBOARD ReevaluateAttacks(const Board *b, BITBOARD attackers, int vacated, int target) {
  const int fv = vacated & 7, rv = vacated >> 3;
  const int ft = target & 7, rt = target >> 3;
  int step, file_step;
  bool straight;
  if (vacated == target) return attackers;
  if (rv == rt) {
    file_step = ft < fv ? 1 : -1;
    step = file_step;
    straight = true;
  } else if (fv == ft) {
    file_step = 0;
    step = rv < rt ? -8 : 8;
    straight = true;
  } else if (std::abs(ft - fv) == std::abs(rt - rv)) {
    file_step = ft < fv ? 1 : -1;
    step = (rv < rt ? -8 : 8) + file_step;
    straight = false;
  } else {
    return attackers;
  }

  const int sq = FirstOccupied(b, vacated, step, file_step);
  if (sq < 0) return attackers;
  const int kind = std::abs(b->Squares[sq]);
  if (kind == QUEEN || kind == (straight ? ROOK : BISHOP)) attackers |= Mask[sq];
  return attackers;
}

int SEE(const Board *b, int from, int to, int promotion) {
  int gain[MAX_SWAPS];
  gain[0] = PieceValue[std::abs(b->Squares[to])];

  BITBOARD attackers = AttacksTo(b, to) & ~Mask[from];
  int on_square = promotion ? PieceValue[promotion] : PieceValue[std::abs(b->Squares[from])];
  if (QueenMask[to] & Mask[from]) attackers = ReevaluateAttacks(b, attackers, from, to);

  // The capturer is the owner of the man on `from`; the side to move only
  // stands in when `from` is empty.
  int capturer = b->Squares[from] > 0 ? WHITE : b->Squares[from] < 0 ? BLACK : b->side;
  int recapturer = capturer ^ 1;
  int sign = -1;
  int n = 1;
  while (attackers && n < MAX_SWAPS) {
    const BITBOARD *own[5];
    int king;
    if (recapturer == WHITE) {
      own[0] = &b->WhitePawns; own[1] = &b->WhiteKnights; own[2] = &b->WhiteBishops;
      own[3] = &b->WhiteRooks; own[4] = &b->WhiteQueens; king = b->WhiteKingSquare;
    } else {
      own[0] = &b->BlackPawns; own[1] = &b->BlackKnights; own[2] = &b->BlackBishops;
      own[3] = &b->BlackRooks; own[4] = &b->BlackQueens; king = b->BlackKingSquare;
    }
    int sq = -1;
    for (const BITBOARD *set : own) {
      if (*set & attackers) {
        sq = FirstPiece(*set & attackers);
        break;
      }
    }
    if (sq < 0) {
      if (!(attackers & Mask[king])) break;
      sq = king;
    }
    gain[n] = gain[n - 1] + sign * on_square;
    on_square = PieceValue[std::abs(b->Squares[sq])];
    attackers &= ~Mask[sq];
    if (QueenMask[to] & Mask[sq]) attackers = ReevaluateAttacks(b, attackers, sq, to);
    sign = -sign;
    recapturer ^= 1;
    ++n;
  }

  // Every capture after the first is made only if it helps the side making it.
  sign = (n & 1) ? 1 : -1;
  for (int k = n - 1; k >= 1; --k) {
    if (sign < 0)
      gain[k - 1] = std::min(gain[k - 1], gain[k]);
    else
      gain[k - 1] = std::max(gain[k - 1], gain[k]);
    sign = -sign;
  }
  return gain[0] + (promotion ? PieceValue[promotion] - PieceValue[PAWN] : 0);
}
