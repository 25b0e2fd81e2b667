// The root driver: book move, iterative deepening with aspiration windows,
// resignation, and playing the move into the game.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int RESIGN_SCORE = -500;         // resign below this score
constexpr int RESIGN_MIN_DEPTH = 6;        // ... after an iteration of this many plies
constexpr int RESIGN_INITIAL_SCORE = -100; // ... when the root was already this bad

// The iteration depth stops here: deeper iterations only happen in trivial
// trees, and the search path must stay within the per-ply tables.
constexpr int MAX_ITERATION_DEPTH = 60;

// ---------------------------------------------------------------- globals
extern Board RootBoard;    // the position the running search started from

extern int GlobalDepth;    // depth of the running iteration, in plies
extern int TBHit;          // every non-root node so far was a tablebase hit
extern int RootAlpha;      // aspiration window of the running root search
extern int RootBeta;
extern int PreviousScore;  // score of the last finished iteration
extern int InitialScore;   // static evaluation of the root
extern int InitFifty;      // index of the root in the repetition history
extern int TopPlyNMoves;   // legal moves at the root
extern int TimeTaken;      // duration of the last search, centiseconds
extern int PrintedPV;      // a thinking line was printed in this search
extern int MaxSearchDepth; // deepest iteration a front end allows (UCI "go depth")

// ---------------------------------------------------------------- functions

// The computer's move for Current_Board (played into the game in XBoard
// mode and in automatic play), or -1 when there is none.
MOVE Comp();
void ResetValues(Board *B);
MOVE CheckMove(MOVE m);
int CheckResign(int score);
// Whether the engine may consider resigning after a search whose deepening
// stopped before iteration `nextdepth`: outside test suites and analysis,
// after 6 plies or more, behind on the clock, from a bad root position.
int ResignAllowed(int nextdepth);
