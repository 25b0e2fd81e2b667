// The root and the iterations of the running search.
#include "search/root.h"

// ---------------------------------------------------------------- globals

thread_local constinit RootState Root{};
int TimeTaken = 0;
int MaxSearchDepth = MAX_ITERATION_DEPTH;
int MultiPV = 1;
int LinesSearched = 1;
RootLine Lines[MAX_LINES];
int NLines = 0;
MOVE RootOnly[MAX_MOVES];
int RootOnlyCount = 0;
thread_local constinit int RootFilter = 0;
int PonderState = PONDER_OFF;
Board PonderFrom;
int PonderEOF = 0;
thread_local constinit int AbortFlag = 0;
thread_local constinit MOVE RootSkip[MAX_LINES]{};
thread_local constinit int RootSkipCount = 0;

// ---------------------------------------------------------------- functions

int RootMoveAllowed(MOVE m) {
  for (int i = 0; i < RootSkipCount; i++) {
    if (RootSkip[i] == m) return 0;
  }
  if (RootOnlyCount == 0) return 1;
  for (int i = 0; i < RootOnlyCount; i++) {
    if (RootOnly[i] == m) return 1;
  }
  return 0;
}
