// Thinking lines, the principal variation and the search statistics.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int PV_TEXT_SIZE = 1008;
constexpr int PV_MAX_KEYS = 200;  // positions a principal-variation walk remembers

// ---------------------------------------------------------------- globals

extern char PV_text[PV_TEXT_SIZE];  // principal variation of the last search
extern MOVE LastBest;               // test suites: the last root move shown
extern int TimeToSolution;          // test suites: when the root move last changed

// ---------------------------------------------------------------- functions

// Blanks that right-align n, printed next, in width + 1 columns.
void Pad(long long n, int width);
void PrintThinking(int score, Board *B);
void PrintPV(Board *B);
void WritePVToText(Board *B, MOVE first);
void PrintInfo(MOVE best);

// The root driver reports through these, in the words of the protocol the
// run speaks (console and XBoard here, UCI in uci/output).
void ReportSearchStart();  // the root's evaluation and its legal moves
void ReportNoMove(int incheck);
void ReportBookMove(MOVE m, int percent);
void ReportMissingRootEntry();
void ReportStatistics(MOVE best);  // the console's statistics block

// The principal variation from B as PrintPV walks it: at most `max` moves
// into pv; returns their number. B is unchanged.
int PrincipalVariation(Board *B, MOVE *pv, int max);
