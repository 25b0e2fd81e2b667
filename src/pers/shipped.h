// The shipped personality (run/tuned.per) as data in the program, for the
// bench's second signature.
#pragma once

// ---------------------------------------------------------------- records

struct ShippedRow {
  const char *name;  // the row's keyword, "person.window"
  int value;
};

// ---------------------------------------------------------------- globals

extern const ShippedRow SHIPPED_PERSONALITY[];
extern const int SHIPPED_COUNT;
// The weights file the shipped personality names ("" for none) and its text,
// compiled in from run/ by the build.
extern const char SHIPPED_WEIGHTS_NAME[];
extern const char SHIPPED_WEIGHTS_TEXT[];

// ---------------------------------------------------------------- functions

// Defaults, then every row of SHIPPED_PERSONALITY, range-checked as a file's
// rows are, and the weights file it names from SHIPPED_WEIGHTS_TEXT. Reads no
// file.
void LoadShippedPersonality();
