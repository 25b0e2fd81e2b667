// SAVEBOOK: writing the book held in memory back to a file.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- functions

void SaveOpeningBook();
// Writes the book to `name` through a temporary file in the same directory,
// renamed over the old file only when every write succeeded. Returns 1 on
// success; on failure prints a message naming the file and returns 0.
int WriteOpeningBook(const char *name);
