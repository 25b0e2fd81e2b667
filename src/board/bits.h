// Bit functions on sets of squares: below the tables and the board routines,
// which both walk sets.
#pragma once

#include <bit>

#include "caldrix.h"

// ---------------------------------------------------------------- functions

// Lowest set square (nearest a8): every walk of a set runs a8 towards h1.
// The set must not be empty.
inline int FirstPiece(BITBOARD set) { return std::countr_zero(set); }
inline int Count(BITBOARD set) { return std::popcount(set); }
