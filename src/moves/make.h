// Making and unmaking moves, inline: they run at every node of the search
// and at every leaf of perft. Included by moves/moves.h.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "board/tables.h"
#include "caldrix.h"

namespace moves_internal {

// The colour set ([0]) and the piece bitboards ([1] pawn .. [5] queen) of
// each side; kings have no bitboard, only their square.
inline constexpr BITBOARD Board::*kSet[2][6] = {
    {&Board::WhitePieces, &Board::WhitePawns, &Board::WhiteRooks, &Board::WhiteKnights,
     &Board::WhiteBishops, &Board::WhiteQueens},
    {&Board::BlackPieces, &Board::BlackPawns, &Board::BlackRooks, &Board::BlackKnights,
     &Board::BlackBishops, &Board::BlackQueens},
};
inline constexpr int32_t Board::*kMaterial[2] = {&Board::WhiteMaterial, &Board::BlackMaterial};
inline constexpr int32_t Board::*kKingSquare[2] = {&Board::WhiteKingSquare, &Board::BlackKingSquare};

inline constexpr int kColourSet = 0;
inline constexpr int A8 = 0, E8 = 4, H8 = 7, A1 = 56, E1 = 60, H1 = 63;

// Castling rights a move of each side from each square keeps: the king's and
// the rooks' home squares of the mover only. A capture on a corner leaves the
// rights alone; the generator's rook test stops such a castling.
struct CastleKeepTable {
  int32_t v[2][64];  // [side][from square]
};

constexpr CastleKeepTable MakeCastleKeep() {
  CastleKeepTable k{};
  for (int s = 0; s < 2; s++)
    for (int n = 0; n < 64; n++) k.v[s][n] = 15;
  k.v[WHITE][A1] = 15 & ~2;
  k.v[WHITE][E1] = 15 & ~3;
  k.v[WHITE][H1] = 15 & ~1;
  k.v[BLACK][A8] = 15 & ~8;
  k.v[BLACK][E8] = 15 & ~12;
  k.v[BLACK][H8] = 15 & ~4;
  return k;
}

inline constexpr CastleKeepTable kCastleKeep = MakeCastleKeep();

inline uint64_t Rnd(int square, int code) { return RandomTable[square][code + 6]; }

// The right (0 White O-O, 1 White O-O-O, 2 Black O-O, 3 Black O-O-O) of a
// castling move by `mover` whose king goes to `to`: the c-file is O-O-O.
inline int CastleRight(int mover, int to) { return 2 * mover + ((to & 7) == 2 ? 1 : 0); }

// Chess960 rights a move keeps: a move from or onto a castling rook's start
// square ends that right (a capture included), a king's move ends both of
// its side (`kingMover` is its side + 1, 0 for other men).
inline int32_t CastleKeep960(const Board *b, int from, int to, int kingMover) {
  int32_t keep = kingMover == 0 ? 15 : kingMover == 1 ? 12 : 3;
  for (int right = 0; right < 4; right++) {
    if (from == b->castleRook[right] || to == b->castleRook[right]) keep &= ~(1 << right);
  }
  return keep;
}

}  // namespace moves_internal

#ifdef DEBUG
// The kept key minus the key from scratch: a move must not change it.
uint64_t KeyDrift(const Board *b);
// Recomputes everything DoMove and UndoMove keep incrementally (bitboards,
// rotated sets, material, king squares, key) and stops the program at the
// first disagreement.
void VerifyIncrementalState(const Board *b, uint64_t keyDrift, const char *where);
#endif

// ---------------------------------------------------------------- functions

// Plays m (generated for the side to move; the mover's king may be left in
// check) and returns what UndoMove needs to take it back exactly.
inline UNDO DoMove(Board *b, MOVE m) {
  using namespace moves_internal;
#ifdef DEBUG
  const uint64_t drift = KeyDrift(b);
#endif
  const int from = MoveFrom(m), to = MoveTo(m), code = MovePromote(m);
  const int mover = b->side, enemy = mover ^ 1;
  const int sign = mover == WHITE ? 1 : -1;
  UNDO u;
  u.ep = static_cast<int8_t>(b->ep);
  u.captured = 0;
  u.castle = static_cast<int8_t>(b->castle);
  u.R90 = b->R90;
  u.R45 = b->R45;
  u.L45 = b->L45;
  u.key = b->key;

  b->ep = -1;
  b->side = enemy;
  uint64_t key = b->key ^ CastleKey[b->castle];

  if (m & MOVE_CASTLE) {
    // The king goes to the g- or c-file and the rook to the square beside
    // it. In Chess960 the squares may overlap (the king may stay, or land
    // where the rook stood): every update is an exclusive-or, so overlaps
    // cancel out, and both men leave before either arrives.
    const int right = CastleRight(mover, to);
    const int rookFrom = b->castleRook[right];
    const int rookTo = to + ((to & 7) == 2 ? 1 : -1);
    b->castle &= mover == WHITE ? 12 : 3;
    b->Squares[from] = 0;
    b->Squares[rookFrom] = 0;
    b->Squares[to] = static_cast<int8_t>(sign * KING);
    b->Squares[rookTo] = static_cast<int8_t>(sign * ROOK);
    b->*kSet[mover][ROOK] ^= Mask[rookFrom] ^ Mask[rookTo];
    b->*kSet[mover][kColourSet] ^= Mask[from] ^ Mask[to] ^ Mask[rookFrom] ^ Mask[rookTo];
    if (b->*kKingSquare[mover] == from) b->*kKingSquare[mover] = to;
    b->R90 ^= MR90[from] ^ MR90[to] ^ MR90[rookFrom] ^ MR90[rookTo];
    b->R45 ^= MR45[from] ^ MR45[to] ^ MR45[rookFrom] ^ MR45[rookTo];
    b->L45 ^= ML45[from] ^ ML45[to] ^ ML45[rookFrom] ^ ML45[rookTo];
    key ^= Rnd(from, sign * KING) ^ Rnd(from, 0) ^ Rnd(to, 0) ^ Rnd(to, sign * KING);
    key ^= Rnd(rookFrom, sign * ROOK) ^ Rnd(rookFrom, 0) ^ Rnd(rookTo, 0) ^ Rnd(rookTo, sign * ROOK);
    b->All = b->WhitePieces | b->BlackPieces;
  } else {
    const int moved = b->Squares[from];
    const int captured = b->Squares[to];  // 0 for an en-passant capture
    const BITBOARD fromTo = Mask[from] | Mask[to];
    b->*kSet[mover][kColourSet] ^= fromTo;
    b->Squares[from] = 0;
    if (captured) {
      const int type = std::abs(captured);
      b->*kSet[enemy][kColourSet] ^= Mask[to];
      if (type != KING) {
        b->*kSet[enemy][type] ^= Mask[to];
        b->*kMaterial[enemy] -= PieceValue[type];
      }
      u.captured = static_cast<int8_t>(captured);
    }
    if (code) {
      const int piece = PromotePiece[code];
      b->*kSet[mover][PAWN] ^= Mask[from];
      b->*kSet[mover][piece] |= Mask[to];
      b->*kMaterial[mover] += PieceValue[piece] - PieceValue[PAWN];
      b->Squares[to] = static_cast<int8_t>(sign * piece);
      if (b->chess960) b->castle &= CastleKeep960(b, from, to, 0);
      key ^= Rnd(from, moved) ^ Rnd(from, 0) ^ Rnd(to, captured) ^ Rnd(to, sign * piece);
    } else {
      const int type = sign * moved;
      // The kept square follows its own king only: a set-up position may
      // hold a second one, and UndoMove must find the square it left.
      if (type == KING) {
        if (b->*kKingSquare[mover] == from) b->*kKingSquare[mover] = to;
      } else {
        b->*kSet[mover][type] ^= fromTo;
      }
      b->Squares[to] = static_cast<int8_t>(moved);
      if (type == PAWN && (to - from == 16 || from - to == 16)) b->ep = (from + to) / 2;
      b->castle &= b->chess960 ? CastleKeep960(b, from, to, type == KING ? mover + 1 : 0)
                               : kCastleKeep.v[mover][from];
      if (m & MOVE_EP) {
        const int victim = mover == WHITE ? to + 8 : to - 8;
        b->*kSet[enemy][kColourSet] ^= Mask[victim];
        b->*kSet[enemy][PAWN] ^= Mask[victim];
        b->Squares[victim] = 0;
        b->*kMaterial[enemy] -= PieceValue[PAWN];
        u.captured = static_cast<int8_t>(-sign);
        b->R90 &= IMR90[victim];
        b->R45 &= IMR45[victim];
        b->L45 &= IML45[victim];
        key ^= Rnd(victim, 0) ^ Rnd(victim, -sign * PAWN);
      }
      key ^= Rnd(from, moved) ^ Rnd(from, 0) ^ Rnd(to, captured) ^ Rnd(to, moved);
    }
    b->All = b->WhitePieces | b->BlackPieces;
    b->R90 = (b->R90 & IMR90[from]) | MR90[to];
    b->R45 = (b->R45 & IMR45[from]) | MR45[to];
    b->L45 = (b->L45 & IML45[from]) | ML45[to];
  }

  b->key = key ^ CastleKey[b->castle];
#ifdef DEBUG
  VerifyIncrementalState(b, drift, "DoMove");
#endif
  return u;
}

inline void UndoMove(Board *b, MOVE m, UNDO u) {
  using namespace moves_internal;
#ifdef DEBUG
  const uint64_t drift = KeyDrift(b);
#endif
  const int from = MoveFrom(m), to = MoveTo(m), code = MovePromote(m);
  const int mover = b->side ^ 1, enemy = b->side;
  const int sign = mover == WHITE ? 1 : -1;
  const int captured = u.captured;

  b->ep = u.ep;
  b->castle = u.castle;
  b->R90 = u.R90;
  b->R45 = u.R45;
  b->L45 = u.L45;
  b->key = u.key;
  b->side = mover;

  if (m & MOVE_CASTLE) {
    const int rookFrom = b->castleRook[CastleRight(mover, to)];
    const int rookTo = to + ((to & 7) == 2 ? 1 : -1);
    if (b->*kKingSquare[mover] == to) b->*kKingSquare[mover] = from;
    b->Squares[to] = 0;
    b->Squares[rookTo] = 0;
    b->Squares[from] = static_cast<int8_t>(sign * KING);
    b->Squares[rookFrom] = static_cast<int8_t>(sign * ROOK);
    b->*kSet[mover][ROOK] ^= Mask[rookFrom] ^ Mask[rookTo];
    b->*kSet[mover][kColourSet] ^= Mask[from] ^ Mask[to] ^ Mask[rookFrom] ^ Mask[rookTo];
  } else {
    const BITBOARD fromTo = Mask[from] | Mask[to];
    b->*kSet[mover][kColourSet] ^= fromTo;
    if (code) {
      const int piece = PromotePiece[code];
      b->*kSet[mover][PAWN] |= Mask[from];
      b->*kSet[mover][piece] &= ~Mask[to];
      b->*kMaterial[mover] -= PieceValue[piece] - PieceValue[PAWN];
      b->Squares[from] = static_cast<int8_t>(sign * PAWN);
    } else {
      const int moved = b->Squares[to];
      const int type = sign * moved;
      if (type == KING) {
        if (b->*kKingSquare[mover] == to) b->*kKingSquare[mover] = from;
      } else {
        b->*kSet[mover][type] ^= fromTo;
      }
      b->Squares[from] = static_cast<int8_t>(moved);
    }
    if (m & MOVE_EP) {
      const int victim = mover == WHITE ? to + 8 : to - 8;
      b->Squares[to] = 0;
      b->Squares[victim] = static_cast<int8_t>(captured);
      b->*kSet[enemy][kColourSet] |= Mask[victim];
      b->*kSet[enemy][PAWN] |= Mask[victim];
      b->*kMaterial[enemy] += PieceValue[PAWN];
    } else {
      b->Squares[to] = static_cast<int8_t>(captured);
      if (captured) {
        const int type = std::abs(captured);
        b->*kSet[enemy][kColourSet] |= Mask[to];
        if (type != KING) {
          b->*kSet[enemy][type] |= Mask[to];
          b->*kMaterial[enemy] += PieceValue[type];
        }
      }
    }
  }
  b->All = b->WhitePieces | b->BlackPieces;
#ifdef DEBUG
  VerifyIncrementalState(b, drift, "UndoMove");
#endif
}

// A move of the game record, replayed or taken back by the colour of its
// man: WHITE and BLACK change the side to move without a move, so the side
// a board has need not be the one that made the move. Taking back leaves
// the mover to move, as it was.
inline UNDO DoRecordedMove(Board *b, MOVE m) {
  b->side = b->Squares[MoveFrom(m)] < 0 ? BLACK : WHITE;
  return DoMove(b, m);
}

inline void UndoRecordedMove(Board *b, MOVE m, UNDO u) {
  // A promoted man keeps the pawn's colour; UndoMove gives the move back to
  // the other side of the one it finds to move.
  b->side = b->Squares[MoveTo(m)] < 0 ? WHITE : BLACK;
  UndoMove(b, m, u);
}
