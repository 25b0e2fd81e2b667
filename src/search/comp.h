// The root driver: book move, iterative deepening with aspiration windows,
// resignation, and playing the move into the game.
#pragma once

#include "caldrix.h"
#include "search/frontend.h"

// ---------------------------------------------------------------- constants

constexpr int RESIGN_SCORE = -500;         // resign below this score
constexpr int RESIGN_MIN_DEPTH = 6;        // ... after an iteration of this many plies
constexpr int RESIGN_INITIAL_SCORE = -100; // ... when the root was already this bad

// What PonderOnOpponentsTime did.
constexpr int PONDERED_NOT = 0;      // no ponder search: read the next line
constexpr int PONDERED_MOVED = 1;    // a hit, and the engine played its move
constexpr int PONDERED_NO_MOVE = 2;  // a hit, but the search ended without a move
constexpr int PONDERED_LINE = 3;     // the line that ended it waits to be carried out
constexpr int PONDERED_EOF = 4;      // the input ended

// ---------------------------------------------------------------- functions

// The computer's move for Current_Board (played into the game in XBoard
// mode and in automatic play), or -1 when there is none.
MOVE Comp();
// After the engine's move in an XBoard game under HARD (the front end
// decides that its protocol, its sides and HARD allow it): searches the
// position after the expected reply until a line arrives. On a hit the
// search goes on as the timed search of that move and plays its move; any
// other line stops it, the game is put back exactly as it was, and the line
// is left in `line` for the caller to carry out as if nothing had happened.
int PonderOnOpponentsTime(char *line, int size);
struct Worker;

// The root driver's start of w from the game: its position, w.clear(), the
// game's repetition keys (Root.InitFifty is the root's index among them)
// and the root board.
void StartFromGame(Worker &w);
// StartFromGame, then the skill, evaluation weights, root score and time
// budget of w's search.
void ResetValues(Worker &w);
MOVE CheckMove(MOVE m);
// The engine gives the game up below RESIGN_SCORE (the front end tells).
int CheckResign(int score);
// Whether the engine may consider resigning after a search whose deepening
// stopped before iteration `nextdepth`: where the protocol knows resignation,
// outside test suites and analysis, after 6 plies or more, behind on the
// clock, from a bad root position.
int ResignAllowed(const SearchMode &mode, int nextdepth);
