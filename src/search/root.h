// The root and the iterations of the running search: what the root driver
// sets up and the search, its clock, its strength limits, its thinking
// output and its draw tests read.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

// The iteration depth stops here: deeper iterations only happen in trivial
// trees, and the search path must stay within the per-ply tables.
constexpr int MAX_ITERATION_DEPTH = 60;

// The states of pondering: thinking on the opponent's time in an XBoard
// game under HARD, on the position after the reply the engine expects.
constexpr int PONDER_OFF = 0;      // no ponder search runs
constexpr int PONDER_ON = 1;       // searching while the opponent thinks: no clock
constexpr int PONDER_HIT = 2;      // the expected reply came: a timed search of it
constexpr int PONDER_STOPPED = 3;  // another line came: the search ends without a move

// Lines of the root: a search may keep the best few root moves, each with
// its score and variation, instead of the best one only.
constexpr int MAX_LINES = 64;
constexpr int LINE_PV_MAX = 64;  // moves of a line's variation kept

// ---------------------------------------------------------------- records

// One root line of the last finished (or stopped) iteration.
struct RootLine {
  MOVE move;
  int score;
  int depth;     // the iteration that found it
  int seldepth;  // the deepest ply that iteration reached
  int npv;
  MOVE pv[LINE_PV_MAX];
};

// The root and the iterations of the running search, a part of each
// worker (search/worker.h). A search starts it afresh in one assignment
// (Worker::clear); the front ends read the main worker's while the search
// runs and the test runner after it.
struct RootState {
  Board RootBoard;         // the position the running search started from
  int GlobalDepth;         // depth of the running iteration, in plies
  int TBHit;               // every non-root node so far was a tablebase hit
  int RootAlpha = -INFINITY_SCORE;  // aspiration window of the running root search
  int RootBeta = INFINITY_SCORE;
  int PreviousScore;       // score of the last finished iteration
  int InitialScore;        // static evaluation of the root
  int InitFifty;           // index of the root in the repetition history
  int TopPlyNMoves;        // legal moves at the root
  int TopPlyMoveno;        // index of the root move being searched
  int PrintedPV;           // a thinking line was printed in this search
  MOVE LastBest = NO_MOVE; // test suites: the last root move shown
  int TimeToSolution;      // test suites: when the root move last changed
  // The Syzygy tables rated the root: the search plays only the moves that
  // keep their result, and reports TableScore unless it finds a mate.
  int TableRoot = 0;
  int TableScore = 0;
};

// ---------------------------------------------------------------- globals

extern int TimeTaken;      // duration of the last search, centiseconds
extern int MaxSearchDepth; // deepest iteration a front end allows (UCI "go depth")

// Lines the front end asks for (1 to MAX_LINES). With one line the search
// and its thinking lines are the classic ones.
extern int MultiPV;
extern int LinesSearched;          // lines the running search keeps (MultiPV, or 2 for strength)
extern RootLine Lines[MAX_LINES];  // best first
extern int NLines;
// Root moves a front end restricts the search to ("go searchmoves"); all
// when RootOnlyCount is 0. The front end sets and clears them.
extern MOVE RootOnly[MAX_MOVES];
extern int RootOnlyCount;

extern int PonderState;       // PONDER_*
extern Board PonderFrom;      // the position that reply is played from
extern int PonderEOF;         // the input ended during the ponder search

