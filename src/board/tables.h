// Lookup tables shared by move generation, check detection, hashing and the
// evaluation. The constant tables are compiled in; the rest are filled once
// by SetupPrecalculatedData and are read-only afterwards.
//
// Rotated layouts: R90 holds file f in byte f (rank 1 in its lowest bit);
// R45 packs the diagonals of equal row + column one after another, each from
// its lower-left end; L45 packs the diagonals of equal column - row, ordered
// by 7 - (column - row), each from its upper-left end. Every rank, file and
// diagonal is thus a run of consecutive bits.
#pragma once

#include <cstdint>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

// Bit i of a rotated set holds the occupancy of square Rotate*[i];
// RotateL90 is the inverse of RotateR90 (square -> bit).
inline constexpr int RotateR90[64] = {
    56, 48, 40, 32, 24, 16,  8,  0,
    57, 49, 41, 33, 25, 17,  9,  1,
    58, 50, 42, 34, 26, 18, 10,  2,
    59, 51, 43, 35, 27, 19, 11,  3,
    60, 52, 44, 36, 28, 20, 12,  4,
    61, 53, 45, 37, 29, 21, 13,  5,
    62, 54, 46, 38, 30, 22, 14,  6,
    63, 55, 47, 39, 31, 23, 15,  7,
};

inline constexpr int RotateL90[64] = {
     7, 15, 23, 31, 39, 47, 55, 63,
     6, 14, 22, 30, 38, 46, 54, 62,
     5, 13, 21, 29, 37, 45, 53, 61,
     4, 12, 20, 28, 36, 44, 52, 60,
     3, 11, 19, 27, 35, 43, 51, 59,
     2, 10, 18, 26, 34, 42, 50, 58,
     1,  9, 17, 25, 33, 41, 49, 57,
     0,  8, 16, 24, 32, 40, 48, 56,
};

inline constexpr int RotateR45[64] = {
     0,  8,  1, 16,  9,  2, 24, 17,
    10,  3, 32, 25, 18, 11,  4, 40,
    33, 26, 19, 12,  5, 48, 41, 34,
    27, 20, 13,  6, 56, 49, 42, 35,
    28, 21, 14,  7, 57, 50, 43, 36,
    29, 22, 15, 58, 51, 44, 37, 30,
    23, 59, 52, 45, 38, 31, 60, 53,
    46, 39, 61, 54, 47, 62, 55, 63,
};

inline constexpr int RotateL45[64] = {
     7,  6, 15,  5, 14, 23,  4, 13,
    22, 31,  3, 12, 21, 30, 39,  2,
    11, 20, 29, 38, 47,  1, 10, 19,
    28, 37, 46, 55,  0,  9, 18, 27,
    36, 45, 54, 63,  8, 17, 26, 35,
    44, 53, 62, 16, 25, 34, 43, 52,
    61, 24, 33, 42, 51, 60, 32, 41,
    50, 59, 40, 49, 58, 48, 57, 56,
};

inline constexpr int DiagShifts_a1h8[64] = {
     0,  1,  3,  6, 10, 15, 21, 28,
     1,  3,  6, 10, 15, 21, 28, 36,
     3,  6, 10, 15, 21, 28, 36, 43,
     6, 10, 15, 21, 28, 36, 43, 49,
    10, 15, 21, 28, 36, 43, 49, 54,
    15, 21, 28, 36, 43, 49, 54, 58,
    21, 28, 36, 43, 49, 54, 58, 61,
    28, 36, 43, 49, 54, 58, 61, 63,
};

inline constexpr int DiagShifts_a8h1[64] = {
    28, 21, 15, 10,  6,  3,  1,  0,
    36, 28, 21, 15, 10,  6,  3,  1,
    43, 36, 28, 21, 15, 10,  6,  3,
    49, 43, 36, 28, 21, 15, 10,  6,
    54, 49, 43, 36, 28, 21, 15, 10,
    58, 54, 49, 43, 36, 28, 21, 15,
    61, 58, 54, 49, 43, 36, 28, 21,
    63, 61, 58, 54, 49, 43, 36, 28,
};

inline constexpr int DiagonalLength_a1h8[64] = {
     1,  2,  3,  4,  5,  6,  7,  8,
     2,  3,  4,  5,  6,  7,  8,  7,
     3,  4,  5,  6,  7,  8,  7,  6,
     4,  5,  6,  7,  8,  7,  6,  5,
     5,  6,  7,  8,  7,  6,  5,  4,
     6,  7,  8,  7,  6,  5,  4,  3,
     7,  8,  7,  6,  5,  4,  3,  2,
     8,  7,  6,  5,  4,  3,  2,  1,
};

inline constexpr int DiagonalLength_a8h1[64] = {
     8,  7,  6,  5,  4,  3,  2,  1,
     7,  8,  7,  6,  5,  4,  3,  2,
     6,  7,  8,  7,  6,  5,  4,  3,
     5,  6,  7,  8,  7,  6,  5,  4,
     4,  5,  6,  7,  8,  7,  6,  5,
     3,  4,  5,  6,  7,  8,  7,  6,
     2,  3,  4,  5,  6,  7,  8,  7,
     1,  2,  3,  4,  5,  6,  7,  8,
};

// Material points and the coarse capture values of the move filters, by
// absolute piece code.
inline constexpr int PieceValue[7] = {0, 1, 5, 3, 3, 9, 1000};
inline constexpr int PieceValue10[7] = {0, 10, 50, 30, 30, 90, 0};

// ---------------------------------------------------------------- globals

// Masks of squares and lines.
extern BITBOARD Mask[64];
extern BITBOARD FileMask[8];
extern BITBOARD RankMask[8];      // RankMask[0] is rank 8
extern BITBOARD FileUpMask[64];   // same file, nearer rank 8
extern BITBOARD FileDownMask[64]; // same file, nearer rank 1
extern BITBOARD AboveMask[8];     // rows 0 .. r-1
extern BITBOARD BelowMask[8];     // rows r+1 .. 7
extern BITBOARD WhiteMask;        // light squares
extern BITBOARD BlackMask;        // dark squares
extern BITBOARD DiagMaska1h8[64];
extern BITBOARD DiagMaska8h1[64];
extern BITBOARD RookMask[64];
extern BITBOARD BishopMask[64];
extern BITBOARD QueenMask[64];
extern BITBOARD KingSafetyMask[64];

// Leaper and pawn attacks. PawnAttacksWhite[n] is also the set of squares
// from which a Black pawn attacks n, and the other way round.
extern BITBOARD KnightMoves[64];
extern BITBOARD KingMoves[64];
extern BITBOARD PawnAttacksWhite[64];
extern BITBOARD PawnAttacksBlack[64];
extern BITBOARD DoubleKnightMove[64];

// Sliding attacks, indexed by the occupancy run of the line through n:
//   MovesRank[n][(All >> 8*row) & 255]
//   MovesFile[n][(R90 >> 8*col) & 255]
//   Movesa1h8[n][(R45 >> DiagShifts_a1h8[n]) & DiagonalMask_a1h8[n]]
//   Movesa8h1[n][(L45 >> DiagShifts_a8h1[n]) & DiagonalMask_a8h1[n]]
// Each entry stops at (and includes) the first occupied square either way.
extern BITBOARD MovesRank[64][256];
extern BITBOARD MovesFile[64][256];
extern BITBOARD Movesa1h8[64][256];
extern BITBOARD Movesa8h1[64][256];
extern int DiagonalMask_a1h8[64];
extern int DiagonalMask_a8h1[64];
extern int InvRotateR45[64];  // square -> bit of R45
extern int InvRotateL45[64];  // square -> bit of L45
extern BITBOARD MR90[64];     // the bit of square n in R90, R45, L45
extern BITBOARD MR45[64];
extern BITBOARD ML45[64];
extern BITBOARD IMR90[64];    // their complements
extern BITBOARD IMR45[64];
extern BITBOARD IML45[64];
// The rotated bits a castling move toggles: [0] White O-O, [1] White O-O-O,
// [2] Black O-O, [3] Black O-O-O.
extern BITBOARD CastleMaskR90[4];
extern BITBOARD CastleMaskR45[4];
extern BITBOARD CastleMaskL45[4];

// Hashing and scoring.
extern uint64_t RandomTable[64][13];  // [square][piece code + 6]
extern uint64_t CastleKey[16];
extern int Distance[64][64];    // king distance
extern int CentreBoard[64];
extern int CentreBoard2[64];
extern int Flip[64];            // the square mirrored between the sides
extern int PieceValue100[10];   // centipawns by piece type, from the personality
extern int Gamestage[256];      // material points of both sides -> stage

// ---------------------------------------------------------------- functions

// Fills every table above. Call once, after the personality is loaded.
void SetupPrecalculatedData();
// PieceValue100 from the personality (part of SetupPrecalculatedData; again
// when a front end loads another personality).
void SetCaptureValues();
// 64 random bits from four calls of rand(), highest chunk first.
uint64_t llrand();
// A random integer from 0 to k - 1 (0 when k <= 0), from the seeded rand().
int RandomBelow(int k);
// Game stage 0 (opening) to 5 (late endgame) for both sides' material points.
int GetGamestage(int points);
