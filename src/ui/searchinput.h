// Console and XBoard lines that arrive while the engine searches: those
// that stop the search, those analysis answers or carries out, and those
// that hit or stop a ponder search.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

// Pings that arrive while the engine thinks on its move wait for the move.
constexpr int MAX_KEPT_PINGS = 16;

// ---------------------------------------------------------------- functions

// Reads the line waiting during a search and judges it: 1 when the search
// must stop (PendingRequest tells why).
int ConsoleSearchInput();
// The request (REQUEST_*) of a line typed during analysis of `position`.
int AnalysisRequest(const char *line, const Board &position);
// The "stat01:" progress line for the running (or just finished) analysis.
void PrintProgress(float seconds, int movesleft);
// A line read while the engine ponders: a hit turns the ponder search into
// the timed search of the move; ping, time, otim and "?" are taken in
// passing; any other line stops it (StopPondering). 1 when it must stop.
int PonderLine(const char *line);
// Ends the ponder search without a move, keeping `line` (nullptr: the input
// ended) for the main loop.
void StopPondering(const char *line);
// Lines until the ponder search is hit or stopped.
void WaitForPonderLine();
// After an analysis search: waits for the line that changes the position
// and carries it out; 1 when the analysis goes on, 0 when it is left.
int AnalysisNext();
// "pong N" for the "ping N" line `line`.
void AnswerPing(const char *line);
// Answers the pings kept during the search just ended, oldest first.
void AnswerKeptPings();
