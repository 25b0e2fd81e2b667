// The front ends' shared modes.
#include "front/modes.h"

int XBoard = 0;
int UCI = 0;
int Post = 1;
int Computer[2] = {0, 0};
int ComputerGO = 0;
int AutoMove = 0;
int automoves = 0;
int Ponder = 0;
int AnalyseMode = 0;

SearchMode FlagsMode() {
  return {.analysis = AnalyseMode != 0,
          .post = Post != 0,
          .plays = XBoard != 0 || AutoMove != 0,
          .clocks = XBoard != 0,
          .may_resign = UCI == 0,  // UCI's front ends adjudicate lost games themselves
          .endless = false};
}

void StopPlaying() { Computer[WHITE] = Computer[BLACK] = 0; }
