#include "board/tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/bits.h"
#include "pers/pers.h"

// ---------------------------------------------------------------- globals

BITBOARD Mask[64];
BITBOARD FileMask[8];
BITBOARD RankMask[8];
BITBOARD FileUpMask[64];
BITBOARD FileDownMask[64];
BITBOARD AboveMask[8];
BITBOARD BelowMask[8];
BITBOARD WhiteMask;
BITBOARD BlackMask;
BITBOARD DiagMaska1h8[64];
BITBOARD DiagMaska8h1[64];
BITBOARD RookMask[64];
BITBOARD BishopMask[64];
BITBOARD QueenMask[64];
BITBOARD KingSafetyMask[64];

BITBOARD KnightMoves[64];
BITBOARD KingMoves[64];
BITBOARD PawnAttacksWhite[64];
BITBOARD PawnAttacksBlack[64];
BITBOARD DoubleKnightMove[64];

BITBOARD MovesRank[64][256];
BITBOARD MovesFile[64][256];
BITBOARD Movesa1h8[64][256];
BITBOARD Movesa8h1[64][256];
int DiagonalMask_a1h8[64];
int DiagonalMask_a8h1[64];
int InvRotateR45[64];
int InvRotateL45[64];
BITBOARD MR90[64];
BITBOARD MR45[64];
BITBOARD ML45[64];
BITBOARD IMR90[64];
BITBOARD IMR45[64];
BITBOARD IML45[64];
BITBOARD CastleMaskR90[4];
BITBOARD CastleMaskR45[4];
BITBOARD CastleMaskL45[4];

uint64_t RandomTable[64][13];
uint64_t CastleKey[16];
int Distance[64][64];
int CentreBoard[64];
int CentreBoard2[64];
int Flip[64];
int PieceValue100[10];
int Gamestage[256];

namespace {

constexpr int Row(int sq) { return sq / 8; }
constexpr int Col(int sq) { return sq % 8; }
constexpr BITBOARD Bit(int sq) { return BITBOARD{1} << sq; }

// The four squares whose occupancy each castling move toggles, in the order
// White O-O, White O-O-O, Black O-O, Black O-O-O.
constexpr int kCastleSquares[4][4] = {
    {60, 61, 62, 63},  // e1 f1 g1 h1
    {56, 58, 59, 60},  // a1 c1 d1 e1
    {4, 5, 6, 7},      // e8 f8 g8 h8
    {0, 2, 3, 4},      // a8 c8 d8 e8
};

// Attacks along one line of `len` squares from position p for the
// occupancy bits x: each direction stops after the first occupied square.
// Returns the attacked positions as bits of the line.
unsigned LineAttacks(int p, unsigned x, int len) {
  unsigned set = 0;
  for (int k = p - 1; k >= 0; --k) {
    set |= 1u << k;
    if (x & (1u << k)) break;
  }
  for (int k = p + 1; k < len; ++k) {
    set |= 1u << k;
    if (x & (1u << k)) break;
  }
  return set;
}

// Translates the positions in `line` (bit k = position k) to squares
// start + k * step.
BITBOARD LineToSquares(unsigned line, int start, int step) {
  BITBOARD set = 0;
  for (int k = 0; k < 8; ++k)
    if (line & (1u << k)) set |= Bit(start + k * step);
  return set;
}

// A leaper's targets from sq for the given (row, column) offsets.
BITBOARD LeaperTargets(int sq, const int (*offsets)[2], int count) {
  BITBOARD set = 0;
  for (int i = 0; i < count; ++i) {
    int r = Row(sq) + offsets[i][0];
    int c = Col(sq) + offsets[i][1];
    if (r >= 0 && r < 8 && c >= 0 && c < 8) set |= Bit(8 * r + c);
  }
  return set;
}

constexpr int kKnightOffsets[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                      {1, -2},  {1, 2},  {2, -1},  {2, 1}};
constexpr int kKingOffsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                    {0, 1},   {1, -1}, {1, 0},  {1, 1}};

// Lower-left end of the a1-h8-direction diagonal through sq, and upper-left
// end of the a8-h1-direction one.
int DiagStartA1H8(int sq) {
  int r = Row(sq), c = Col(sq);
  return sq + 7 * std::min(7 - r, c);
}
int DiagStartA8H1(int sq) {
  int r = Row(sq), c = Col(sq);
  return sq - 9 * std::min(r, c);
}

}  // namespace

// ---------------------------------------------------------------- functions

int RandomBelow(int k) {
  if (k <= 0) return 0;
  return static_cast<int>(static_cast<int64_t>(k) * rand() / 2147483648LL);
}

uint64_t llrand() {
  uint64_t result = 0;
  for (int i = 0; i < 4; ++i) {
    // The top 16 bits of the generator's 31-bit output.
    uint64_t chunk = static_cast<uint64_t>(rand()) >> 15;
    result = result * 65536 + chunk;
  }
  return result;
}

int GetGamestage(int points) {
  if (points > 70) return 0;
  if (points > 62) return 1;
  if (points > 54) return 2;
  if (points > 46) return 3;
  if (points > 22) return 4;
  return 5;
}

// The construction order is fixed: later tables are computed from earlier
// ones, and the hash numbers must come from the rand() stream in the same
// order on every run.
void SetupPrecalculatedData() {
  // Files and ranks.
  for (int i = 0; i < 8; ++i) {
    FileMask[i] = 0;
    RankMask[i] = 0;
    for (int j = 0; j < 8; ++j) {
      FileMask[i] |= Bit(8 * j + i);
      RankMask[i] |= Bit(8 * i + j);
    }
  }

  // Squares of the same file towards either side.
  for (int sq = 0; sq < 64; ++sq) {
    FileUpMask[sq] = 0;
    FileDownMask[sq] = 0;
    for (int s = sq - 8; s >= 0; s -= 8) FileUpMask[sq] |= Bit(s);
    for (int s = sq + 8; s < 64; s += 8) FileDownMask[sq] |= Bit(s);
  }

  // Square colours.
  WhiteMask = 0;
  BlackMask = 0;
  for (int sq = 0; sq < 64; ++sq) {
    if ((Row(sq) + Col(sq)) % 2 == 0)
      WhiteMask |= Bit(sq);
    else
      BlackMask |= Bit(sq);
  }

  // Centralisation.
  for (int sq = 0; sq < 64; ++sq) {
    int dc = 2 * Col(sq) - 7, dr = 2 * Row(sq) - 7;
    CentreBoard[sq] = 10 - static_cast<int>(std::sqrt(static_cast<double>(dc * dc + dr * dr)));
    CentreBoard2[sq] = 2 * CentreBoard[sq];
  }

  // Single squares.
  for (int sq = 0; sq < 64; ++sq) {
    Mask[sq] = Bit(sq);
  }

  // The king's neighbourhood two files and two ranks wide.
  for (int sq = 0; sq < 64; ++sq) {
    KingSafetyMask[sq] = 0;
    for (int r = Row(sq) - 2; r <= Row(sq) + 2; ++r)
      for (int c = Col(sq) - 2; c <= Col(sq) + 2; ++c)
        if (r >= 0 && r < 8 && c >= 0 && c < 8 && 8 * r + c != sq)
          KingSafetyMask[sq] |= Bit(8 * r + c);
  }

  // Whole diagonals through each square.
  for (int sq = 0; sq < 64; ++sq) {
    DiagMaska1h8[sq] = 0;
    DiagMaska8h1[sq] = 0;
    int start = DiagStartA1H8(sq);
    for (int i = 0; i < DiagonalLength_a1h8[sq]; ++i) DiagMaska1h8[sq] |= Bit(start - 7 * i);
    start = DiagStartA8H1(sq);
    for (int i = 0; i < DiagonalLength_a8h1[sq]; ++i) DiagMaska8h1[sq] |= Bit(start + 9 * i);
  }

  // Inverse diagonal rotations.
  for (int i = 0; i < 64; ++i) {
    InvRotateR45[RotateR45[i]] = i;
    InvRotateL45[RotateL45[i]] = i;
  }

  // Index masks of the diagonal runs.
  for (int sq = 0; sq < 64; ++sq) {
    DiagonalMask_a1h8[sq] = (1 << DiagonalLength_a1h8[sq]) - 1;
    DiagonalMask_a8h1[sq] = (1 << DiagonalLength_a8h1[sq]) - 1;
  }

  // Castling toggles in the rotated layouts.
  for (int i = 0; i < 4; ++i) {
    CastleMaskR90[i] = CastleMaskR45[i] = CastleMaskL45[i] = 0;
    for (int sq : kCastleSquares[i]) {
      CastleMaskR90[i] |= Bit(RotateL90[sq]);
      CastleMaskR45[i] |= Bit(InvRotateR45[sq]);
      CastleMaskL45[i] |= Bit(InvRotateL45[sq]);
    }
  }

  // Rotated single bits.
  for (int sq = 0; sq < 64; ++sq) {
    MR90[sq] = Bit(RotateL90[sq]);
    MR45[sq] = Bit(InvRotateR45[sq]);
    ML45[sq] = Bit(InvRotateL45[sq]);
    IMR90[sq] = ~MR90[sq];
    IMR45[sq] = ~MR45[sq];
    IML45[sq] = ~ML45[sq];
  }

  // Mirror between the sides.
  for (int sq = 0; sq < 64; ++sq) Flip[sq] = (7 - Row(sq)) * 8 + Col(sq);

  // Hash numbers: RandomTable square by square, then CastleKey.
  for (int sq = 0; sq < 64; ++sq)
    for (int p = 0; p < 13; ++p) RandomTable[sq][p] = llrand();
  for (int i = 0; i < 16; ++i) CastleKey[i] = llrand();

  // Pawn captures.
  for (int sq = 0; sq < 64; ++sq) {
    PawnAttacksWhite[sq] = 0;
    PawnAttacksBlack[sq] = 0;
    if (Row(sq) > 0) {
      if (Col(sq) > 0) PawnAttacksWhite[sq] |= Bit(sq - 9);
      if (Col(sq) < 7) PawnAttacksWhite[sq] |= Bit(sq - 7);
    }
    if (Row(sq) < 7) {
      if (Col(sq) > 0) PawnAttacksBlack[sq] |= Bit(sq + 7);
      if (Col(sq) < 7) PawnAttacksBlack[sq] |= Bit(sq + 9);
    }
  }

  // Leapers.
  for (int sq = 0; sq < 64; ++sq) KnightMoves[sq] = LeaperTargets(sq, kKnightOffsets, 8);
  for (int sq = 0; sq < 64; ++sq) KingMoves[sq] = LeaperTargets(sq, kKingOffsets, 8);

  // Sliding attacks along ranks (bit c = column c).
  for (int sq = 0; sq < 64; ++sq)
    for (unsigned x = 0; x < 256; ++x)
      MovesRank[sq][x] = LineToSquares(LineAttacks(Col(sq), x, 8), 8 * Row(sq), 1);

  // Along files (bit k = rank k + 1, so position k is row 7 - k).
  for (int sq = 0; sq < 64; ++sq)
    for (unsigned x = 0; x < 256; ++x)
      MovesFile[sq][x] = LineToSquares(LineAttacks(7 - Row(sq), x, 8), 56 + Col(sq), -8);

  // Along the diagonals; index values beyond the diagonal's length stay empty.
  for (int sq = 0; sq < 64; ++sq) {
    int len = DiagonalLength_a1h8[sq];
    int p = std::min(7 - Row(sq), Col(sq));
    for (unsigned x = 0; x < 256; ++x)
      Movesa1h8[sq][x] = x < (1u << len) ? LineToSquares(LineAttacks(p, x, len), DiagStartA1H8(sq), -7) : 0;
  }
  for (int sq = 0; sq < 64; ++sq) {
    int len = DiagonalLength_a8h1[sq];
    int p = std::min(Row(sq), Col(sq));
    for (unsigned x = 0; x < 256; ++x)
      Movesa8h1[sq][x] = x < (1u << len) ? LineToSquares(LineAttacks(p, x, len), DiagStartA8H1(sq), 9) : 0;
  }

  // Empty-board slider reach.
  for (int sq = 0; sq < 64; ++sq) {
    RookMask[sq] = MovesRank[sq][0] | MovesFile[sq][0];
    BishopMask[sq] = Movesa1h8[sq][0] | Movesa8h1[sq][0];
    QueenMask[sq] = RookMask[sq] | BishopMask[sq];
  }

  SetCaptureValues();

  // King distance.
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b)
      Distance[a][b] = std::max(std::abs(Row(a) - Row(b)), std::abs(Col(a) - Col(b)));

  // Rows towards either side.
  for (int r = 0; r < 8; ++r) {
    AboveMask[r] = 0;
    BelowMask[r] = 0;
    for (int i = 0; i < r; ++i) AboveMask[r] |= RankMask[i];
    for (int i = r + 1; i < 8; ++i) BelowMask[r] |= RankMask[i];
  }

  // Game stage by material.
  for (int t = 0; t < 256; ++t) Gamestage[t] = GetGamestage(t);

  // Squares a knight reaches in one or two moves.
  for (int sq = 0; sq < 64; ++sq) {
    BITBOARD set = KnightMoves[sq];
    BITBOARD walk = KnightMoves[sq];
    while (walk) {
      int to = FirstPiece(walk);
      walk &= walk - 1;
      set |= KnightMoves[to];
    }
    DoubleKnightMove[sq] = set;
  }
}

// Capture values in centipawns, from the personality loaded now.
void SetCaptureValues() {
  for (int i = 0; i < 10; ++i) PieceValue100[i] = 0;
  PieceValue100[PAWN] = 100;
  PieceValue100[ROOK] = person.rook_score;
  PieceValue100[KNIGHT] = person.knight_score;
  PieceValue100[BISHOP] = person.bishop_score;
  PieceValue100[QUEEN] = person.queen_score;
}
