/*
 * Hands the arguments to CaldrixMain, whose return value becomes the exit status.
 */
#include "shell/shell.h"

int main(int argc, char **argv) { return CaldrixMain(argc, argv); }
