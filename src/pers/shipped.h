// The shipped personality (run/tuned.per) as data in the program, for the
// bench's second signature and self-play.
#pragma once

// ---------------------------------------------------------------- globals

// The text of run/tuned.per, compiled in by the build.
extern const char SHIPPED_PERSONALITY_TEXT[];
// The weights file the shipped personality names ("" for none) and its text,
// compiled in from run/ by the build.
extern const char SHIPPED_WEIGHTS_NAME[];
extern const char SHIPPED_WEIGHTS_TEXT[];

// ---------------------------------------------------------------- functions

// Defaults, then SHIPPED_PERSONALITY_TEXT read as a personality file is,
// with the weights file it names taken from SHIPPED_WEIGHTS_TEXT. Reads no
// file.
void LoadShippedPersonality();
