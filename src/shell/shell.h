// Start-up, settings, the read-and-act main loop and the console prompt.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- functions

int CaldrixMain(int argc, char **argv);  // start-up, loop, shutdown; returns 0
void Defaults();
void CheckParams();
void Prompt();
int MainLoop();
