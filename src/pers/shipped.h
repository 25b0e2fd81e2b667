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

// ---------------------------------------------------------------- functions

// Defaults, then every row of SHIPPED_PERSONALITY, range-checked as a file's
// rows are. Reads no file.
void LoadShippedPersonality();
