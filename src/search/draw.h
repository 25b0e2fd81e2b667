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

// ---------------------------------------------------------------- functions

struct Worker;

// Writes the keys of the game's reversible stretch up to its position into
// prev (Worker::Prev, root last) and returns the root's index there.
int GetRepeatedPositions(uint64_t *prev);
// Draws on w's search path: B at `ply` records its key in w.Prev.
int IsDrawn(Worker &w, Board *B, int ply, int fifty, int checkrep);
int RepeatedPosition(Worker &w, Board *B, int ply, int fifty);
// The end of the game in Current_Board (END_*), or 0; *check tells whether
// the side to move is in check. With mateImpossible (XBoard adjudicates
// such a claim as a loss when a mate could still happen) too little
// material ends the game only when no mate is possible at all.
int EndOfGame(bool *check, bool mateImpossible);
// EndOfGame's code alone.
int GameEnded(bool mateImpossible);
