// Draws inside the search (fifty moves, material, repetition) and the end of
// the game after a move has been played.
#pragma once

#include <cstdint>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

// Game-end codes: EndOfGame's answer.
constexpr int END_REPETITION = 1;
constexpr int END_FIFTY = 2;
constexpr int END_MATERIAL = 3;
constexpr int END_STALEMATE = 4;
constexpr int END_CHECKMATE = 5;
constexpr int END_CHECK = 6;

// ---------------------------------------------------------------- globals

// Keys of the positions since the last irreversible move: the game's up to
// the root at index InitFifty, then the search path, InitFifty + ply.
extern thread_local constinit uint64_t Prev[MAX_REPEAT];

// ---------------------------------------------------------------- functions

int GetRepeatedPositions();
int IsDrawn(Board *B, int ply, int fifty, int checkrep);
int RepeatedPosition(Board *B, int ply, int fifty);
// The end of the game in Current_Board (END_*), or 0; *check tells whether
// the side to move is in check.
int EndOfGame(bool *check);
// EndOfGame's code alone.
int GameEnded();
