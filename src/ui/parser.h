// The command dispatcher for console and XBoard input.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int MAX_WORDS = 10;
constexpr int WORD_SIZE = 259;

// ---------------------------------------------------------------- globals

extern char words[MAX_WORDS][WORD_SIZE];

// ---------------------------------------------------------------- functions

// Carries out one line; returns -1 quit, 0 nothing pending, 1 search now,
// 2 a move was made, 3 automatic play.
int ParseInput(const char *line);
int CountWords(const char *line);
void GetWords(const char *line, int n);
void Error(int code);
