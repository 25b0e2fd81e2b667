// Check detection: whether a king is attacked and whether a move just
// played gave check. Below the generators, whose legality tests use it.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- functions

// 0 when the king of `side` is not attacked, else the type of an attacker
// (1 pawn, 2 rook, 3 knight, 4 bishop, 5 queen, 6 king).
int InCheck(const Board *b, int side);
// b is the position after m: 0, or the type of a man now checking the king
// of the side to move.
int GivesCheck(const Board *b, MOVE m);
