// The full positional evaluation: material imbalance, development, king
// activity, centre control, minor-piece mobility, bishops, rooks. It runs the
// king-safety and pawn-structure scorers and shares with them the counts and
// square masks below.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- records

// What the scorers of one position share. my_eval counts the men first;
// KingSafety then settles the king wings and the trouble flag, which the
// centre term and ScorePawns read; ScorePawns finds npw, which Bishops reads.
// Each scorer takes the record it reads or writes, so the order they need is
// in their signatures. It lives on the evaluating caller's stack.
struct EvalInfo {
  int whqueen, bkqueen;
  int whrooks, bkrooks;
  int wmaj, bmaj;            // rooks + queens
  int wthreat, bthreat;      // 3 * queens + rooks
  int wstrength, bstrength;  // 2 * queens + rooks / 2
  int wmin, bmin;            // knights + bishops
  int wpieces, bpieces;      // minor + major pieces
  int wpawns, bpawns;
  int wpiecetot, bpiecetot;  // pawns + pieces, king not counted
  int wksq, bksq;
  BITBOARD AllPawns;
  // The two files a king is sheltered on (g+h or a+b), empty when it is not.
  BITBOARD wkingside, bkingside;
  int king_in_trouble;       // an enemy man stands within two squares of either king
  int npw;                   // pawns on light squares minus pawns on dark squares
};

// ---------------------------------------------------------------- globals

// Square masks, built once by InitEval.
extern BITBOARD FileAMask, FileBMask, FileDMask, FileEMask, FileGMask, FileHMask;
extern BITBOARD FilesAB, FilesABC, FilesFGH;
extern BITBOARD Queenside, Kingside;
extern BITBOARD Rank1Mask, Rank2Mask, Rank7Mask, Rank8Mask;
extern BITBOARD Ranks234, Ranks567;
extern BITBOARD Centrals, UnpushedCentrals, FianchettoSqs, SnugSqs;
extern BITBOARD ksw, qsw, ksb, qsb;                      // castled pawn cover
extern BITBOARD kr_trapw, qr_trapw, kr_trapb, qr_trapb;  // rooks shut in by their king
extern BITBOARD Phalanx[64];
extern BITBOARD ProtectedW[64];     // squares from which a White pawn defends the square
extern BITBOARD ProtectedB[64];
extern BITBOARD Connected[64];
extern BITBOARD PP_ConnectedW[64];
extern BITBOARD PP_ConnectedB[64];
extern BITBOARD EscapeSqsW[8];      // per file of a king on rank 1
extern BITBOARD EscapeSqsB[8];
extern int firsttime;               // masks not built yet

// ---------------------------------------------------------------- functions

// White minus Black, centipawns. The board's gamestage must be current.
// e: the counts, wings and flags of the scorers, left as they found them.
// S: the kind of score (eval/taper.h), int for the classic evaluation.
template <class S = int>
S my_eval(const Board *b, EvalInfo &e);
// The same when the caller needs no more than the score.
int my_eval(const Board *b);
void InitEval();
// Squares attacked by the man on sq, read square by square from Squares.
BITBOARD AttacksFrom(const Board *b, int sq);
