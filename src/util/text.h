// Reading text: whole lines of a file, lenient numbers.
#pragma once

#include <cstdio>
#include <string>

// ---------------------------------------------------------------- functions

// One line, its line end included, whatever its length; false at the end
// of the file when nothing was read.
bool ReadLine(FILE *file, std::string &line);
// The same line without its line end (LF or CRLF).
bool ReadWholeLine(FILE *file, std::string &line);
// Word `index` (0 the first) of a typed line into `word` (cut to size - 1
// characters), and the number of words. Words are separated by blanks; a
// carriage return ends the line like a newline, so CRLF front ends work.
int WordAt(const char *line, int index, char *word, int size);
// Lenient decimal: no number reads as 0, a number beyond int is clamped.
long ReadNumber(const char *text);
