// The smaller commands on the game record and the position: GOTO, MOVES,
// EDIT, HELP and HINT.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- functions

void GotoMove(Board *b, const char *number, const char *side);
void MoveList(const char *first, const char *last);
void EditMode();
void PrintHelp();
void GetHint();
