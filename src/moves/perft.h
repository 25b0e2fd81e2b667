// Move printing and perft.
#pragma once

#include <cstdint>
#include <cstdio>

#include "caldrix.h"

// ---------------------------------------------------------------- functions

// Coordinate notation ("e2e4", "e7e8q", "O-O"); -1 prints nothing. With
// `pad`, blanks follow so that padded moves line up (five characters, six
// for a promotion or "O-O-O").
void PrintMove(MOVE m, int pad, FILE *out);

// The number of legal move sequences of `depth` moves (at least one) from b.
// b is restored on return. At ply 0 a "." is printed for every legal move.
int64_t CountMoves(Board *b, int depth, int ply);
