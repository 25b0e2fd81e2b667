// The configuration sources read at start-up, each overriding the one
// before: the file "Caldrix.cfg", the environment, the command line.
#pragma once

#include <cstddef>
#include <string>

// ---------------------------------------------------------------- constants

extern const char *const CONFIG_FILE;  // "Caldrix.cfg", in the working directory

// ---------------------------------------------------------------- globals

// Set when the command line named the book or the personality file: a run
// of the test suite or the tuner must not go on without it.
extern int BookNamed;
extern int PersonNamed;
// The configuration file read at start-up: "Caldrix.cfg" in the working
// directory, the installed one's full name, or empty when there was none.
extern std::string ConfigSource;

// ---------------------------------------------------------------- functions

// Sets the hash and skill defaults, then reads the configuration file: the
// working directory's, or else the installed one (InstalledDataDir), whose
// relative file names then name files beside it.
void GetConfigFile();

// share/caldrix beside the directory that holds the running program, with a
// final "/", when it exists; else empty (a program in the build tree).
std::string InstalledDataDir();

// Applies the keys found in the text of a configuration file; a relative
// file name is taken as one in `dir` (empty, or ending in "/").
void ParseConfigText(const char *text, size_t size, const std::string &dir = std::string());

// EGTBPATH, BOOKFILE and PERSONALITYFILE, when set.
void GetEnvironmentVars();

// 1 to go on, 0 when the help was printed and the program must end.
int ParseCommandLine(int argc, char **argv);
// Whether an argument asks for the name and version alone.
bool WantsVersion(int argc, char **argv);

void PrintArgs();
