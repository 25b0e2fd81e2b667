// Start-up, settings, the read-and-act main loop and the console prompt.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int LINE_SIZE = 259;  // one read returns at most 258 characters
extern const char *const START_FEN;

// ---------------------------------------------------------------- functions

int CaldrixMain(int argc, char **argv);  // start-up, loop, shutdown; returns 0
void Defaults();
void CheckParams();
void Prompt();
int MainLoop();
