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

// How a B before a square reads: the bishop or the b-pawn.
constexpr int READ_PLAIN = 0;   // whichever fits; both fitting is ambiguous
constexpr int READ_XBOARD = 1;  // XBoard's b-rule: B1C2 and BXC3 are b-pawn moves
constexpr int READ_PGN = 2;     // the text keeps its case: b is the pawn, B the bishop

// ---------------------------------------------------------------- globals

extern int ParseFault;

// ---------------------------------------------------------------- functions

// The legal move of b that the text names, exactly as the generator writes
// it (with its flag bits), or -1. With verbose set, text shaped like a move
// that fits no legal move, or fits several, prints "Error - Illegal Move!"
// or "Error - Ambiguous Move!"; text of no move shape returns -1 silently.
// b is a private copy: the caller's position never changes. `reading`:
// READ_PLAIN, or READ_XBOARD and READ_PGN (either or both), as the front end
// or the file being read decides.
MOVE ParseMove(const char *text, Board b, int verbose, int reading = READ_PLAIN);
