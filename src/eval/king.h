// King safety: castling, shut-in rooks, pawn shelter and storms, enemy men
// near each king.
#pragma once

#include "caldrix.h"
#include "eval/shared.h"

// ---------------------------------------------------------------- functions

// White minus Black. Reads the counts of e (CountMen's, in my_eval); sets
// e.wkingside, e.bkingside and e.king_in_trouble.
template <class S = int>
S KingSafety(const Board *b, EvalInfo &e);
