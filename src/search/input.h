// Looking at standard input while a search runs, and what a line typed
// during analysis asks for.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int INPUT_LINE = 259;  // one input line with its terminating zero

// What a line read during analysis asks for.
constexpr int REQUEST_NONE = 0;      // nothing: the line is dropped
constexpr int REQUEST_PROGRESS = 1;  // "." : one progress line
constexpr int REQUEST_COMMAND = 2;   // a move, UNDO, NEW, EDIT or SETBOARD: carry it out, analyse on
constexpr int REQUEST_LEAVE = 3;     // EXIT, FORCE or a line beginning with Q: stop analysing
constexpr int REQUEST_QUIT = 4;      // QUIT: stop analysing and end the program
constexpr int REQUEST_PING = 5;      // "ping N": answered at once, analysis goes on
constexpr int REQUEST_PONDER_STOP = 6;  // a line that ends a ponder search without a move

// Pings that arrive while the engine thinks on its move wait for the move.
constexpr int MAX_KEPT_PINGS = 16;

// ---------------------------------------------------------------- globals

// The request that stopped the running analysis, and its line. In an
// XBoard game REQUEST_LEAVE (FORCE) and REQUEST_QUIT (QUIT) stop the search
// without a move; the root driver carries the command out afterwards.
extern int PendingRequest;
extern char PendingLine[INPUT_LINE];

// Set when the user asked to end the program while the engine analysed;
// the main loop ends once the search has returned.
extern int QuitRequested;

// ---------------------------------------------------------------- functions

int Bioskey();
int CheckUserInput();
// The request of a line typed during analysis of `position`.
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
// "pong N" for the "ping N" line `line`.
void AnswerPing(const char *line);
// Answers the pings kept during the search just ended, oldest first.
void AnswerKeptPings();
