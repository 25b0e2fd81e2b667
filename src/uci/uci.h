// The UCI front end: its reader, its commands and the searches it starts.
// It runs over the same root driver as the console and XBoard: the driver
// decides, this unit reads and prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

// A "position" line of a long game is long; a line beyond this is refused.
constexpr size_t UCI_LINE_MAX = size_t{1} << 20;

// What a command asks of the loop.
constexpr int UCI_QUIT = -1;
constexpr int UCI_NONE = 0;
constexpr int UCI_SEARCH = 1;  // "go": search with the limits in Go

constexpr long long UCI_NOT_GIVEN = -1;

// ---------------------------------------------------------------- records

// The limits of a "go" command: times in milliseconds, UCI_NOT_GIVEN when
// the command left them out.
struct GoLimits {
  long long wtime, btime, winc, binc, movetime;
  long long movestogo, depth, nodes, mate;
  bool infinite, ponder;
  int nsearchmoves;  // "searchmoves": the root moves to search, all when 0
  MOVE searchmoves[MAX_MOVES];
};

// ---------------------------------------------------------------- globals

extern GoLimits Go;    // the last "go"
extern int UciDebug;   // "debug on": report the position and the budget
// What "bench" runs: the shell's bench, which puts the session's settings
// back and returns a message when it could not; null: no bench here.
extern std::string (*UciBench)();

// ---------------------------------------------------------------- functions

// Installs the UCI front end in the search's table.
void InstallUciFrontEnd();
// 1 when the line is the command "uci" (blanks and the line end aside).
bool IsUciCommand(const char *line);
// The UCI session, from the "uci" line already read to "quit" or the end
// of input; returns 0.
int UciLoop();
// Carries out one line outside a search; returns UCI_QUIT, UCI_NONE or
// UCI_SEARCH.
int UciCommand(const std::string &line);
// Reads the words after "go" into Go; the moves of "searchmoves" must be
// legal in Current_Board (the others are refused with an info string).
void ParseGo(const std::vector<std::string> &words);
// Whether the book may answer the search Go asks for: a game search under a
// clock or a move time, with no depth, node or mate limit, not endless and
// not restricted to some moves. Analysis and scripts want a searched move.
bool UciBookAllowed(const GoLimits &go);
// The limits of Go for the root driver. While pondering, the clocks and the
// move time wait for "ponderhit": the opponent's time has no budget.
void SetLimits();
// Runs the search that "go" asked for and sends its best move.
void UciSearch();
// Input polling during a search: reads one line; 1 when the search must stop.
int UciSearchInput();
// One input line without its line end; false at the end of input with
// nothing read. *toolong tells that the line was cut at UCI_LINE_MAX.
bool UciReadLine(std::string &line, bool *toolong);
