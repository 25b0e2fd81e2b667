// Passed pawns: the value of each pawn of the passed set, connected and
// unstoppable pawns, and races between runners of both sides.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- functions

// The value of the passed pawn on sq for its own side (never negative);
// *unstoppable is set to 1 when the enemy cannot stop it, else 0.
int ScorePassedPawn(int sq, const Board *b, int *unstoppable);
// White minus Black, over the pawns of `passed` (the lazy score's PassedMask).
// S: the kind of score (eval/taper.h), int for the classic evaluation.
template <class S = int>
S EvalPassedPawns(const Board *b, BITBOARD passed);
