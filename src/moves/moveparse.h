// Reading the text of one move (coordinate or algebraic notation, any case)
// into the legal move it names in a given position.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int MOVE_TEXT_MAX = 258;  // characters of a move text that are read

// Why the last ParseMove returned -1.
constexpr int PARSE_NOT_A_MOVE = 0;    // the text has no move shape (or the record is full)
constexpr int PARSE_ILLEGAL = 1;       // shaped like a move, but no legal move fits
constexpr int PARSE_AMBIGUOUS = 2;     // several legal moves fit

// ---------------------------------------------------------------- globals

extern int ParseFault;

// ---------------------------------------------------------------- functions

// The legal move of b that the text names, exactly as the generator writes
// it (with its flag bits), or -1. With verbose set, text shaped like a move
// that fits no legal move, or fits several, prints "Error - Illegal Move!"
// or "Error - Ambiguous Move!"; text of no move shape returns -1 silently.
// b is a private copy: the caller's position never changes.
MOVE ParseMove(const char *text, Board b, int verbose);
