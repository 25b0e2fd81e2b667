// The full positional evaluation: material imbalance, development, king
// activity, centre control, minor-piece mobility, bishops, rooks. It runs the
// king-safety and pawn-structure scorers and shares with them the counts and
// square masks of eval/shared.h.
#pragma once

#include "caldrix.h"
#include "eval/shared.h"

// ---------------------------------------------------------------- functions

// White minus Black, centipawns. The board's gamestage must be current.
// e: the counts, wings and flags of the scorers, left as they found them.
// S: the kind of score (eval/taper.h), int for the classic evaluation.
template <class S = int>
S my_eval(EvalState &es, const Board *b, EvalInfo &e);
// The same when the caller needs no more than the score.
int my_eval(EvalState &es, const Board *b);
// Squares attacked by the man on sq, read square by square from Squares.
BITBOARD AttacksFrom(const Board *b, int sq);
