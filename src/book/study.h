// Learning book lines from PGN games.
#pragma once

#include <cstddef>

#include "caldrix.h"

// ---------------------------------------------------------------- functions

void StudyFile();
int ELOBonus(int rating);
// The files of the current directory ending in `suffix`, sorted, one per line.
void ListFiles(const char *suffix);
// Reads one line from standard input without its line end; false at the end.
bool ReadAnswer(char *buf, size_t size);
