// Reading text: whole lines of a file, lenient numbers.
#pragma once

#include <cstdio>
#include <string>

// ---------------------------------------------------------------- constants

// What ReadTypedLine found.
constexpr int TYPED_LINE = 0;      // a whole line
constexpr int TYPED_TOO_LONG = 1;  // a line the buffer cannot hold: read to its end, kept nowhere
constexpr int TYPED_END = 2;       // the end of the input, nothing read

// ---------------------------------------------------------------- functions

// One line, its line end included, whatever its length; false at the end
// of the file when nothing was read.
bool ReadLine(FILE *file, std::string &line);
// The same line without its line end (LF or CRLF).
bool ReadWholeLine(FILE *file, std::string &line);
// One typed line into `line` (size bytes with the terminating zero), its
// newline kept when it fits, as fgets leaves it. A line is taken whole or
// not at all: one longer than size - 1 characters (its line end not
// counted) is read to its end and refused, so that no tail of it is ever
// read as a line of its own.
int ReadTypedLine(FILE *file, char *line, int size);
// Word `index` (0 the first) of a typed line into `word` (cut to size - 1
// characters), and the number of words. Words are separated by blanks; a
// carriage return ends the line like a newline, so CRLF front ends work.
int WordAt(const char *line, int index, char *word, int size);
// Lenient decimal: no number reads as 0, a number beyond int is clamped.
long ReadNumber(const char *text);
