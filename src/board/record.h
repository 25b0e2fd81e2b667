// The game record and the position key from scratch: what SetBoard resets
// and computes. Below the move code, which appends to the record and keeps
// the key up to date move by move.
#pragma once

#include <array>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr std::array<MOVE, MAX_GAME> NO_GAME_MOVES = [] {
  std::array<MOVE, MAX_GAME> m{};
  m.fill(NO_MOVE);
  return m;
}();

// ---------------------------------------------------------------- records

// The game record: slot i holds the i-th move played since the last SetBoard
// and the UNDO that DoMove returned for it. mvno is the next free slot, and
// MoveHistory[mvno] is always -1 so that stepping forward never replays a
// move of an abandoned line. It lives as long as the game; a search reads it
// and leaves it as it was.
struct GameRecord {
  // The position the record's first move is played from: Current_Board as
  // the last SetBoard left it (SetBoard of another board empties the record).
  Board RecordStart;
  std::array<MOVE, MAX_GAME> MoveHistory = NO_GAME_MOVES;
  UNDO UndoHistory[MAX_GAME];
  int mvno;
};

// ---------------------------------------------------------------- globals

extern GameRecord Game;

// The design's names for the fields of the game record.
inline std::array<MOVE, MAX_GAME> &MoveHistory = Game.MoveHistory;
inline UNDO (&UndoHistory)[MAX_GAME] = Game.UndoHistory;
inline int &mvno = Game.mvno;
inline Board &RecordStart = Game.RecordStart;

// ---------------------------------------------------------------- functions

// Empties the record in one assignment: a new game from start.
void ClearRecord(const Board &start);
// Computes b->key from scratch.
void GenerateHashKey(Board *b);
