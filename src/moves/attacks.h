// Attack sets and static exchange evaluation: board queries shared by the
// move ordering and the evaluation. None of them changes the board.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- functions

// The squares of every piece, White and Black, that attacks `square`.
BITBOARD AttacksTo(const Board *b, int square);

// `attackers` plus the rook/queen (on a rank or file) or bishop/queen (on a
// diagonal) of either colour that stood hidden behind `vacated`, seen from
// `target`. Unchanged when the two squares share no line.
BITBOARD ReevaluateAttacks(const Board *b, BITBOARD attackers, int vacated, int target);

// Material result in pawns (PieceValue units), for the side to move, of the
// capture from -> to followed by the best recaptures of both sides.
// `promotion` is the piece code a capturing pawn becomes, 0 for none.
// Pins are ignored.
int SEE(const Board *b, int from, int to, int promotion);
