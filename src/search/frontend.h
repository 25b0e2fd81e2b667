// The front end the search speaks through. The console and XBoard front end
// and the UCI front end each fill one table at start-up; the search calls it
// at the root and at its polls, never at the other nodes, and knows nothing
// of the protocol behind it.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- records

// What the front end's protocol and state ask of the search. The search
// asks for it when it starts, at its root moves and at its polls, never at
// the other nodes; the front end decides each from its own flags.
struct SearchMode {
  bool analysis;    // analysing: no book, no clock, no move played, no resignation
  bool post;        // thinking lines are shown as the root finds them
  bool plays;       // the engine plays its move into the game (XBoard, automatic play)
  bool clocks;      // the protocol's clocks set every search's budget (XBoard)
  bool may_resign;  // the protocol knows resignation (UCI does not)
  // The search has no end of its own (UCI "go infinite", "go ponder"): it
  // deepens until the front end stops it, past a mate, a forced move or a
  // table result, since the front end expects lines until then.
  bool endless;
};

struct FrontEnd {
  SearchMode (*mode)();                    // see SearchMode
  void (*search_start)();                  // the root's evaluation and its legal moves
  void (*thinking)(int score, Board *B);   // a new root line (best so far or a fail high)
  void (*root_move)(MOVE m, int number);   // the root starts its number-th move
  void (*lines)();                         // an iteration of several lines (Lines), best first
  void (*book_move)(MOVE m, int percent);  // the book answered instead of a search
  void (*no_move)(int incheck);            // mate or stalemate at the root
  void (*no_root_entry)();                 // the table lost the root's entry
  void (*statistics)(MOVE best);           // the search has ended with `best`
  void (*played)(MOVE m);                  // the engine plays m into the game
  void (*resign)();                        // the engine gives the game up
  // A look at the input during a search: polls standard input (Bioskey)
  // and the lines the front end keeps, reads and judges what waits; 1 when
  // the search must stop (PendingRequest tells why).
  int (*input)();
  // A ponder search ended by itself: lines until it is hit or stopped.
  void (*wait_ponder)();
  // An analysis search has ended: waits for the line that changes the
  // position and carries it out; 1 when the analysis goes on.
  int (*analysis_next)();
  // The move, or its absence, has been reported.
  void (*search_end)();
  // The front end's LEAVE request (FORCE, EXIT) stopped the search: the
  // engine plays neither side now.
  void (*leave)();
};

// ---------------------------------------------------------------- globals

// Silent until a front end installs itself: nothing is printed, no input
// is read during a search, and an analysis search ends at once. (Only the
// XBoard front end ponders.)
extern FrontEnd Front;

// ---------------------------------------------------------------- functions

// The silent table's input: it reads nothing, so a search that finds it
// installed has no input to poll.
int NoInput();
// The silent table, for a run that puts it back after another front end
// was installed.
FrontEnd SilentFrontEnd();
