// Reading text: whole lines of a file, lenient numbers.
#pragma once

#include <cstdio>
#include <string>

// ---------------------------------------------------------------- functions

// One line, its line end included, whatever its length; false at the end
// of the file when nothing was read.
bool ReadLine(FILE *file, std::string &line);
// Lenient decimal: no number reads as 0, a number beyond int is clamped.
long ReadNumber(const char *text);
