// The command line of the network tools: "caldrix net convert|train|eval ...".
#pragma once

// ---------------------------------------------------------------- functions

// argv[0] is "net". Returns the program's exit status.
int NetCommand(int argc, char **argv);
