// Pawn structure: doubled, isolated, defended and passed pawns, pawn
// islands, rooks on files without own pawns.
#pragma once

#include "caldrix.h"
#include "eval/shared.h"

// ---------------------------------------------------------------- functions

// The weights changed: every thread's cache of pawn-structure scores is
// out of date, and each empties its own at its next look-up.
void ClearPawnCache();
// Makes es's cache the one the mode in force keeps, empty when the weights
// changed since it was filled: a searching thread calls it before each
// search, so that the search itself allocates nothing.
void RefreshPawnCache(EvalState &es);

// The passed pawns of both sides: no enemy pawn ahead on the own or a
// neighbouring file.
BITBOARD PassedPawns(EvalState &es, BITBOARD wp, BITBOARD bp);

// White minus Black. Reads the king squares of e and the king wings that
// KingSafety set in it for the same position; sets e.npw.
template <class S = int>
S ScorePawns(EvalState &es, const Board *b, EvalInfo &e);
