// Reading games from a PGN file.
#pragma once

#include <cstdio>
#include <vector>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int MAX_GAME_PLIES = 1000;  // a longer game keeps its first plies

// ---------------------------------------------------------------- functions

// Reads the next game: its moves (empty at the end of the file, for a game
// without moves, or after an error), its winner (0 White, 1 Black, 2 none)
// and the rating that counts for it. Returns false when there is no game.
// With `max_plies` above 0 only that many moves are read: the rest of the
// game's move text is passed over unchecked.
bool ImportPGNGame(FILE *f, std::vector<MOVE> &moves, int *winner, int *rating, int max_plies = 0);
