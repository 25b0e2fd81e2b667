// The game record and the position key from scratch: what SetBoard resets
// and computes. Below the move code, which appends to the record and keeps
// the key up to date move by move.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- globals

// The game record: slot i holds the i-th move played since the last SetBoard
// and the UNDO that DoMove returned for it. mvno is the next free slot, and
// MoveHistory[mvno] is always -1 so that stepping forward never replays a
// move of an abandoned line. SetBoard resets it.
extern MOVE MoveHistory[MAX_GAME];
extern UNDO UndoHistory[MAX_GAME];
extern int mvno;
// The position the record's first move is played from: Current_Board as the
// last SetBoard left it (SetBoard of another board empties the record too).
extern Board RecordStart;

// ---------------------------------------------------------------- functions

// Empties the record: a new game from Current_Board.
void ClearRecord();
// Computes b->key from scratch.
void GenerateHashKey(Board *b);
