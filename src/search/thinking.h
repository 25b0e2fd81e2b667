// The principal variation and the new root lines the search reports.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int PV_TEXT_SIZE = 1008;
constexpr int PV_MAX_KEYS = 200;  // positions a principal-variation walk remembers
// Beyond this a score that is neither a mate nor a table result is a win the
// evaluation decided (the console prints it as "Won").
constexpr int WON_SHOWN_FROM = 9999;
// The shown band of those wins: from 176 pawns up to the lowest table win.
constexpr int DECIDED_SHOWN_LOW = 17600;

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
// The score a GUI sees (UCI, XBoard protocol 2, the bench) for a search
// score that is no mate: a won ending reads on the tables' scale whether a
// table or the evaluation decided it. A table result is 200 pawns less the
// plies to the table's hit (SyzygyShownScore); a win the evaluation calls
// decided (decisive material against a bare king, beyond WON_SHOWN_FROM)
// reads just below every table win, DECIDED_SHOWN_LOW plus what the
// evaluation sees beyond the decided score itself, up to the table band.
// Any other score, and a mate, passes unchanged; a loss is the negative.
int ShownScore(int score);
void WritePVToText(Board *B, MOVE first);

// The principal variation from B as the table holds it: at most `max` moves
// into pv; returns their number. *repeated (when given) tells that the walk
// ended on a position repeating one of the walk. B is unchanged.
int PrincipalVariation(Board *B, MOVE *pv, int max, bool *repeated = nullptr);
