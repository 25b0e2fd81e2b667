// Sliding attacks of one line through a square, read from the rotated
// occupancy sets of the board. Each set stops at, and includes, the first
// occupied square in each direction; the caller removes its own men.
#pragma once

#include "board/tables.h"
#include "caldrix.h"

// ---------------------------------------------------------------- functions

inline BITBOARD RankAttacks(const Board *b, int n) {
  return MovesRank[n][(b->All >> (n & 56)) & 255];
}

inline BITBOARD FileAttacks(const Board *b, int n) {
  return MovesFile[n][(b->R90 >> ((n & 7) << 3)) & 255];
}

inline BITBOARD DiagA1H8Attacks(const Board *b, int n) {
  return Movesa1h8[n][(b->R45 >> DiagShifts_a1h8[n]) & DiagonalMask_a1h8[n]];
}

inline BITBOARD DiagA8H1Attacks(const Board *b, int n) {
  return Movesa8h1[n][(b->L45 >> DiagShifts_a8h1[n]) & DiagonalMask_a8h1[n]];
}

inline BITBOARD RookAttacks(const Board *b, int n) { return RankAttacks(b, n) | FileAttacks(b, n); }

inline BITBOARD BishopAttacks(const Board *b, int n) {
  return DiagA1H8Attacks(b, n) | DiagA8H1Attacks(b, n);
}
