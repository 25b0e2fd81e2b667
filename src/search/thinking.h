// The principal variation and the new root lines the search reports.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int PV_TEXT_SIZE = 1008;
constexpr int PV_MAX_KEYS = 200;  // positions a principal-variation walk remembers

// ---------------------------------------------------------------- globals

extern char PV_text[PV_TEXT_SIZE];  // principal variation of the last search

// ---------------------------------------------------------------- functions

// A new root line with `score` from B: test suites time the change of the
// root move, then the front end shows the line its own way.
struct Worker;
void PrintThinking(Worker &w, int score, Board *B);
// The score a root line of w's search shows for `score`: where the Syzygy
// tables rated the root, every root move searched keeps their result, which
// stands for each line unless the search sees a mate.
int TableRootScore(const Worker &w, int score);
void WritePVToText(Board *B, MOVE first);

// The principal variation from B as the table holds it: at most `max` moves
// into pv; returns their number. *repeated (when given) tells that the walk
// ended on a position repeating one of the walk. B is unchanged.
int PrincipalVariation(Board *B, MOVE *pv, int max, bool *repeated = nullptr);
