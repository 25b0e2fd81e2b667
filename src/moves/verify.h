// Checks of the position and the game record against their recomputation
// from scratch. The debug build asserts them; the command fuzzer uses them
// as its oracle. Nothing here runs on a hot path of the release build.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- functions

// The first of b's incrementally kept fields (colour and piece bitboards,
// occupancy and its rotated copies, material, king squares) that disagrees
// with the piece codes, or nullptr. The key is left to the caller: a board
// set up by hand may carry any key.
const char *IncrementalFault(const Board *b);

// What is wrong with the game, or nullptr: Current_Board must be RecordStart
// with the recorded moves replayed (every field but the side to move, which
// WHITE and BLACK change without a move, and the game stage), every recorded
// move legal where it was played and its UNDO the one replaying returns, the
// kept fields and the key equal to their recomputation, and the line REDO
// would replay legal from here and ended by -1 inside the record. The text
// is held in a static buffer until the next call.
const char *GameFault();

#ifdef DEBUG
// Stops the program with GameFault's description, naming `where`.
void VerifyGame(const char *where);
#endif
