// The root and the iterations of the running search.
#include "search/root.h"

// ---------------------------------------------------------------- globals

int TimeTaken = 0;
int MaxSearchDepth = MAX_ITERATION_DEPTH;
int MultiPV = 1;
int LinesSearched = 1;
RootLine Lines[MAX_LINES];
int NLines = 0;
MOVE RootOnly[MAX_MOVES];
int RootOnlyCount = 0;
int PonderState = PONDER_OFF;
Board PonderFrom;
int PonderEOF = 0;
