// Learning book lines from PGN games.
#pragma once

#include <cstdio>
#include <vector>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int MAX_GAME_PLIES = 1000;  // a longer game keeps its first plies

// ---------------------------------------------------------------- functions

void StudyFile();
// Reads the next game: its moves (empty at the end of the file, for a game
// without moves, or after an error), its winner (0 White, 1 Black, 2 none)
// and the rating that counts for it. Returns false when there is no game.
bool ImportPGNGame(FILE *f, std::vector<MOVE> &moves, int *winner, int *rating);
int ELOBonus(int rating);
// The files of the current directory ending in `suffix`, sorted, one per line.
void ListFiles(const char *suffix);
// Reads one line from standard input without its line end; false at the end.
bool ReadAnswer(char *buf, size_t size);
