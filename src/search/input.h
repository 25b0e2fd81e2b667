// Looking at standard input while a search runs, and what stopped it.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int INPUT_LINE = 259;  // one input line with its terminating zero

// What a line read during a search asks for.
constexpr int REQUEST_NONE = 0;      // nothing: the line is dropped
constexpr int REQUEST_PROGRESS = 1;  // "." : one progress line
constexpr int REQUEST_COMMAND = 2;   // a move, UNDO, NEW, EDIT or SETBOARD: carry it out, analyse on
constexpr int REQUEST_LEAVE = 3;     // EXIT, FORCE or a line beginning with Q: stop analysing
constexpr int REQUEST_QUIT = 4;      // QUIT: stop analysing and end the program
constexpr int REQUEST_PING = 5;      // "ping N": answered at once, analysis goes on
constexpr int REQUEST_PONDER_STOP = 6;  // a line that ends a ponder search without a move

// ---------------------------------------------------------------- globals

// The request that stopped the running search, and its line. In an
// XBoard game REQUEST_LEAVE (FORCE) and REQUEST_QUIT (QUIT) stop the search
// without a move; the root driver carries the command out afterwards.
extern int PendingRequest;
extern char PendingLine[INPUT_LINE];

// Set when the user asked to end the program while the engine searched,
// or when the input ended; the main loop ends once the search has returned
// (under UCI, once the commands read before it have been carried out).
extern int QuitRequested;

// ---------------------------------------------------------------- functions

// 1 when a line waits on standard input (a zero-timeout poll).
int Bioskey();
// The front end looks at the lines it keeps and at standard input, and
// judges what it finds: 1 when the search must stop. Once the program is to
// end, every search stops at its first look.
int CheckUserInput();
