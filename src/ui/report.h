// What the console and XBoard front end prints of a search: thinking
// lines, the statistics block, the book move, the engine's move.
#pragma once

#include <cstdio>

#include "caldrix.h"

// ---------------------------------------------------------------- functions

// Installs the console and XBoard front end in the search's table.
void InstallConsoleFrontEnd();

// The end of the game after a move, told the console or XBoard way
// (Result); returns the END_* code or 0.
int CheckForDraw();
void Result(int code);

// Blanks that right-align n, printed next, in width + 1 columns.
void Pad(long long n, int width);
// The thinking line of a new root line of B with score `score`.
void ConsoleThinking(int score, Board *B);
// A thinking line's columns before its moves, written to `out`: depth,
// score, time, nodes.
void PrintColumns(FILE *out, int depth, int score);
// The table's principal variation from B, one line, written to `out`.
void WritePV(FILE *out, Board *B);
// The same, printed.
void PrintPV(Board *B);
// The console's statistics block of the search just ended.
void PrintInfo(MOVE best);
