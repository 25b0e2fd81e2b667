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
// score, time, nodes. Returns the fail-high or fail-low mark ('!', '?')
// that protocol 2 wants at the end of the line instead, else 0.
char PrintColumns(FILE *out, int depth, int score);
// Moves of a variation as one line's end, written to `out`, with `mark`
// (0 for none) as its last character.
void WriteMoves(FILE *out, const MOVE *pv, int n, bool repeated, char mark);
// The table's principal variation from B, one line, written to `out`.
void WritePV(FILE *out, Board *B, char mark);
// The same, printed.
void PrintPV(Board *B);
// The console's statistics block of the search just ended.
void PrintInfo(MOVE best);
