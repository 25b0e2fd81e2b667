// Input during a search: the front end looks at what it keeps and polls
// standard input with a zero timeout; the line found is its to judge.
#include "search/input.h"

#include <sys/select.h>

#include <cstdio>

#include "search/frontend.h"

// ---------------------------------------------------------------- globals

int PendingRequest = REQUEST_NONE;
char PendingLine[INPUT_LINE];
int QuitRequested = 0;

// ---------------------------------------------------------------- polling

int Bioskey() {
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(fileno(stdin), &readfds);
  timeval timeout = {0, 0};
  if (select(fileno(stdin) + 1, &readfds, nullptr, nullptr, &timeout) < 0) return 0;
  return FD_ISSET(fileno(stdin), &readfds) ? 1 : 0;
}

int CheckUserInput() {
  // The silent front end reads nothing: no system call for a line no one
  // will read (a self-play worker polls hundreds of times a move).
  if (Front.input == NoInput) return 0;
  // Once the program is to end, a search that the commands still waiting
  // start stops at its first look: no one waits for more than its move.
  if (QuitRequested) return 1;
  return Front.input();
}
