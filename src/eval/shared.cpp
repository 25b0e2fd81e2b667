// What the scorers share: the weights in force, the passed pawns of the last
// lazy score and the square masks.
#include "eval/shared.h"

#include "board/board.h"
#include "board/tables.h"

// PERSON_ADDED_ROWS takes two row macros: rows handed to the first vanish, and each row handed to
// the second leaves its default and a comma. The values fill EvalTerms by position, so row order
// must match field order.
#define FIXED_NO_ROW(...)
#define FIXED_TERM(f, def, ...) def,
const EvalTerms FIXED_TERMS = {PERSON_ADDED_ROWS(FIXED_NO_ROW, FIXED_TERM)};
#undef FIXED_NO_ROW
#undef FIXED_TERM

// Defined below FIXED_TERMS because it copies it, and objects in one file are initialised in order
// of definition.
EvalTerms Terms = FIXED_TERMS;
namespace {
SearchStats OutsideCounts;  // what evaluations outside a search count
}  // namespace
// Holds pointers, so a drawn score follows whichever side Current_Board has to move at that
// moment.
EvalState GameEval(&OutsideCounts, &Current_Board);

BITBOARD FileAMask, FileBMask, FileDMask, FileEMask, FileGMask, FileHMask;
BITBOARD FilesAB, FilesABC, FilesFGH;
BITBOARD Queenside, Kingside;
BITBOARD Rank1Mask, Rank2Mask, Rank7Mask, Rank8Mask;
BITBOARD Ranks234, Ranks567;
BITBOARD Centrals, UnpushedCentrals, FianchettoSqs, SnugSqs;
BITBOARD ksw, qsw, ksb, qsb;
BITBOARD kr_trapw, qr_trapw, kr_trapb, qr_trapb;
BITBOARD Phalanx[64], ProtectedW[64], ProtectedB[64], Connected[64];
BITBOARD PP_ConnectedW[64], PP_ConnectedB[64];
BITBOARD EscapeSqsW[8], EscapeSqsB[8];
int firsttime = 1;

// Reads FileMask, RankMask and Mask, which must be filled beforehand. A repeated call rebuilds the
// same masks.
void InitEval() {
  FileAMask = FileMask[0];
  FileBMask = FileMask[1];
  FileDMask = FileMask[3];
  FileEMask = FileMask[4];
  FileGMask = FileMask[6];
  FileHMask = FileMask[7];
  FilesAB = FileAMask | FileBMask;
  FilesABC = FilesAB | FileMask[2];
  FilesFGH = FileMask[5] | FileGMask | FileHMask;
  Queenside = FilesABC | FileDMask;
  Kingside = FileEMask | FilesFGH;

  // Rows count down from the eighth rank: square 0 is a8 and 63 is h1.
  Rank8Mask = RankMask[0];
  Rank7Mask = RankMask[1];
  Rank2Mask = RankMask[6];
  Rank1Mask = RankMask[7];
  Ranks234 = RankMask[6] | RankMask[5] | RankMask[4];
  Ranks567 = RankMask[3] | RankMask[2] | RankMask[1];

  Centrals = 0;
  // Rows and columns 2 to 5 give the sixteen squares from c3 to f6.
  for (int row = 2; row <= 5; row++)
    for (int col = 2; col <= 5; col++) Centrals |= Mask[8 * row + col];
  UnpushedCentrals = Bit('d', 2) | Bit('e', 2) | Bit('d', 7) | Bit('e', 7);
  FianchettoSqs = Bit('a', 8) | Bit('b', 8) | Bit('g', 8) | Bit('h', 8) | Bit('a', 7) |
                  Bit('b', 7) | Bit('c', 7) | Bit('f', 7) | Bit('g', 7) | Bit('h', 7) |
                  Bit('b', 6) | Bit('g', 6) | Bit('b', 3) | Bit('g', 3) | Bit('a', 2) |
                  Bit('b', 2) | Bit('c', 2) | Bit('f', 2) | Bit('g', 2) | Bit('h', 2) |
                  Bit('a', 1) | Bit('b', 1) | Bit('g', 1) | Bit('h', 1);
  SnugSqs = Bit('b', 1) | Bit('g', 1) | Bit('b', 8) | Bit('g', 8);
  ksw = Bit('h', 3) | Bit('g', 2) | Bit('h', 2);
  qsw = Bit('a', 3) | Bit('a', 2) | Bit('b', 2);
  ksb = Bit('h', 6) | Bit('g', 7) | Bit('h', 7);
  qsb = Bit('a', 6) | Bit('a', 7) | Bit('b', 7);
  kr_trapw = Bit('g', 1) | Bit('h', 1) | Bit('h', 2);
  qr_trapw = Bit('a', 1) | Bit('b', 1) | Bit('a', 2);
  kr_trapb = Bit('g', 8) | Bit('h', 8) | Bit('h', 7);
  qr_trapb = Bit('a', 8) | Bit('b', 8) | Bit('a', 7);

  for (int sq = 0; sq < 64; sq++) {
    const int row = sq >> 3, col = sq & 7;
    BITBOARD beside = 0, below = 0, above = 0;
    for (int dc = -1; dc <= 1; dc += 2) {
      const int c = col + dc;
      // Without this test, a4 (row 4, column 0) would take index 31, which is h5, as its left
      // neighbour.
      if (c < 0 || c > 7) continue;
      beside |= Mask[8 * row + c];
      if (row < 7) below |= Mask[8 * (row + 1) + c];
      if (row > 0) above |= Mask[8 * (row - 1) + c];
    }
    Phalanx[sq] = beside;
    // Row numbers grow towards White, so for e4 (square 36) this holds d3 and f3, and ProtectedB
    // holds d5 and f5.
    ProtectedW[sq] = below;
    ProtectedB[sq] = above;
    Connected[sq] = beside | below | above;
    // Leaves out the squares diagonally ahead, which Connected includes.
    PP_ConnectedW[sq] = beside | below;
    PP_ConnectedB[sq] = beside | above;
  }

  for (int f = 0; f < 8; f++) {
    EscapeSqsW[f] = EscapeSqsB[f] = 0;
    // The king's own file counts here: file g gives f2, g2 and h2, while file a gives just a2 and
    // b2.
    for (int c = f - 1; c <= f + 1; c++) {
      if (c < 0 || c > 7) continue;
      EscapeSqsW[f] |= Mask[8 * 6 + c];
      EscapeSqsB[f] |= Mask[8 * 1 + c];
    }
  }
  // Cleared last, once every mask is filled.
  firsttime = 0;
}
