// King safety: castling, shut-in rooks, pawn shelter and storms, enemy men
// near each king.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- globals

// The two files a king is sheltered on (g+h or a+b), empty when it is not.
extern BITBOARD wkingside, bkingside;
// 1 when an enemy man stands within two squares of either king.
extern int king_in_trouble;

// ---------------------------------------------------------------- functions

// White minus Black. Needs the counts and masks of my_eval.
int KingSafety(const Board *b);
