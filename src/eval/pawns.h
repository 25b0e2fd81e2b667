// Pawn structure: doubled, isolated, defended and passed pawns, pawn
// islands, rooks on files without own pawns.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- globals

// Pawns of both colours on light squares minus pawns on dark squares, of the
// last position scored.
extern int npw;

// ---------------------------------------------------------------- functions

// The passed pawns of both sides: no enemy pawn ahead on the own or a
// neighbouring file.
// Empties the cache of pawn-structure scores.
void ClearPawnCache();

BITBOARD PassedPawns(BITBOARD wp, BITBOARD bp);

// White minus Black. Needs the counts of my_eval and the king wings of
// KingSafety for the same position.
int ScorePawns(const Board *b);
