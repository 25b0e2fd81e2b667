// The configuration sources read at start-up, each overriding the one
// before: the file "Caldrix.cfg", the environment, the command line.
#pragma once

#include <cstddef>

// ---------------------------------------------------------------- constants

extern const char *const CONFIG_FILE;  // "Caldrix.cfg", in the working directory

// ---------------------------------------------------------------- globals

// Set when the command line named the book or the personality file: a run
// of the test suite or the tuner must not go on without it.
extern int BookNamed;
extern int PersonNamed;

// ---------------------------------------------------------------- functions

// Sets the hash and skill defaults, then reads the configuration file.
void GetConfigFile();

// Applies the keys found in the text of a configuration file.
void ParseConfigText(const char *text, size_t size);

// EGTBPATH, BOOKFILE and PERSONALITYFILE, when set.
void GetEnvironmentVars();

// 1 to go on, 0 when the help was printed and the program must end.
int ParseCommandLine(int argc, char **argv);
// Whether an argument asks for the name and version alone.
bool WantsVersion(int argc, char **argv);

void PrintArgs();
