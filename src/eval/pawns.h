// Pawn structure: doubled, isolated, defended and passed pawns, pawn
// islands, rooks on files without own pawns.
#pragma once

#include "caldrix.h"
#include "eval/shared.h"

// ---------------------------------------------------------------- functions

// Empties the calling thread's cache of pawn-structure scores.
void ClearPawnCache();
// Empties the calling thread's cache if another thread has emptied its own
// since: a searching thread calls it before each search.
void RefreshPawnCache();

// The passed pawns of both sides: no enemy pawn ahead on the own or a
// neighbouring file.
BITBOARD PassedPawns(BITBOARD wp, BITBOARD bp);

// White minus Black. Reads the king squares of e and the king wings that
// KingSafety set in it for the same position; sets e.npw.
template <class S = int>
S ScorePawns(const Board *b, EvalInfo &e);
