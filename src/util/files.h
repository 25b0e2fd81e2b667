// Files the engine reads and writes: a reader takes only a regular file no
// larger than the largest sane file of its kind, so that a device, a pipe or
// a runaway file is refused before a byte of it is read; a tool makes sure
// it can write its output before it spends hours making it.
#pragma once

#include <cstdio>
#include <string>

// ---------------------------------------------------------------- constants

// The largest file of each kind a reader takes, in bytes (a network's is the
// widest network's size, eval/nnue.cpp). Files read whole into memory are
// bounded by what memory may hold; files read a record at a time by what any
// real collection of games or positions comes to.
constexpr long long KIB = 1024, MIB = 1024 * KIB, GIB = 1024 * MIB;
constexpr long long BOOK_FILE_MAX = 1 * GIB;        // text book, held in memory
constexpr long long POLYGLOT_FILE_MAX = 1 * GIB;    // Polyglot book, held in memory
constexpr long long PERSONALITY_FILE_MAX = 1 * MIB;
constexpr long long WEIGHTS_FILE_MAX = 1 * MIB;
constexpr long long CONFIG_FILE_MAX = 1 * MIB;
constexpr long long PGN_FILE_MAX = 64 * GIB;        // read a game at a time
constexpr long long EPD_FILE_MAX = 4 * GIB;         // read a line at a time
constexpr long long TRAINING_FILE_MAX = 64 * GIB;   // binary positions
constexpr long long POSITIONS_TEXT_MAX = 64 * GIB;  // self-play text, a line at a time

// Why OpenBoundedFile gave no file.
enum FileFault { FILE_OPENED, FILE_CANNOT_OPEN, FILE_REFUSED };

// ---------------------------------------------------------------- functions

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null, so that
// the first file the program opens cannot become its standard input or
// output. Called first thing in main.
void KeepStandardStreamsOpen();
// Opens `name` for reading ("r" or "rb") when it is a regular file of at
// most `max_bytes` bytes. Otherwise null: *fault (when given) says whether
// the file could not be opened at all (FILE_CANNOT_OPEN) or was refused for
// what it is (FILE_REFUSED), and *why says it in words ("not a regular
// file", "too large: 5000000 bytes, at most 1048576"); errno is the open's
// when it could not be opened.
FILE *OpenBoundedFile(const char *name, long long max_bytes, const char *mode, std::string *why,
                      FileFault *fault = nullptr);
// OpenBoundedFile for readers whose caller words only the file that cannot
// be opened: a refused file is reported here, "NAME refused (WHY)".
FILE *OpenReportedFile(const char *name, long long max_bytes, const char *mode);
// Whether `name` can be written the way the writers write it: a temporary
// file created beside it, then renamed over it. False with the reason in
// *why ("/no/dir: No such file or directory", "out: a directory").
bool CheckWritable(const char *name, std::string *why);
// CheckWritable for a tool about to start: false, with "Cannot write WHY.
// Nothing run." on standard output, when the output cannot be written.
bool OutputWritable(const char *name);
