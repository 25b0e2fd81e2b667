// Glue between the board and the tablebase component: start-up and the
// probe used by the search and the evaluation report.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- globals

extern int LargestTB;  // most men (kings included) of a found table; 0 none

// ---------------------------------------------------------------- functions

void InitialiseTB();

// 1 with *score on the search's mate scale (side to move's view) when the
// position is in a table, else 0 with *score unchanged. ply is the
// distance from the search root.
int ProbeEGTB(Board *B, int *score, int ply);
