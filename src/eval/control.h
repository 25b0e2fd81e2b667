// The full positional evaluation: material imbalance, development, king
// activity, centre control, minor-piece mobility, bishops, rooks. It runs the
// king-safety and pawn-structure scorers and shares with them the counts and
// square masks below.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- globals

// Counts of the position under evaluation, rewritten by every my_eval call
// before the king and pawn scorers read them.
extern int whqueen, bkqueen;
extern int whrooks, bkrooks;
extern int wmaj, bmaj;            // rooks + queens
extern int wthreat, bthreat;      // 3 * queens + rooks
extern int wstrength, bstrength;  // 2 * queens + rooks / 2
extern int wmin, bmin;            // knights + bishops
extern int wpieces, bpieces;      // minor + major pieces
extern int wpawns, bpawns;
extern int wpiecetot, bpiecetot;  // pawns + pieces, king not counted
extern int wksq, bksq;
extern BITBOARD AllPawns;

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
int my_eval(const Board *b);
void InitEval();
// Squares attacked by the man on sq, read square by square from Squares.
BITBOARD AttacksFrom(const Board *b, int sq);
