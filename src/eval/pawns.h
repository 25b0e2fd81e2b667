// Pawn structure: doubled, isolated, defended and passed pawns, pawn
// islands, rooks on files without own pawns.
#pragma once

#include "caldrix.h"
#include "eval/control.h"

// ---------------------------------------------------------------- functions

// Empties the cache of pawn-structure scores.
void ClearPawnCache();

// The passed pawns of both sides: no enemy pawn ahead on the own or a
// neighbouring file.
BITBOARD PassedPawns(BITBOARD wp, BITBOARD bp);

// White minus Black. Reads the king squares of e and the king wings that
// KingSafety set in it for the same position; sets e.npw.
int ScorePawns(const Board *b, EvalInfo &e);
