// What the front ends share and the engine core never reads: the protocol
// spoken, whether thinking is posted, analysis, and the sides the engine
// plays. The core hears what it needs of them through the front end's
// table (search/frontend.h).
#pragma once

#include "caldrix.h"
#include "moves/moveparse.h"
#include "search/frontend.h"

// ---------------------------------------------------------------- globals

extern int XBoard;
extern int UCI;           // the run speaks UCI: its first command was "uci"
extern int Post;
extern int Computer[2];
extern int ComputerGO;
extern int AutoMove;
extern int automoves;
extern int Ponder;
extern int AnalyseMode;

// ---------------------------------------------------------------- functions

// How a move typed now reads (moves/moveparse.h): XBoard's b-rule under XBoard.
inline int MoveReading() { return XBoard ? READ_XBOARD : READ_PLAIN; }
// What the flags ask of the search (the front end tables' `mode`).
SearchMode FlagsMode();
// The engine plays neither side (the tables' `leave`).
void StopPlaying();
