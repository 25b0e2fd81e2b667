// Time management: the time budget of a move, the clock checks during a
// search and the XBoard time control.
#pragma once

#include <cstdint>

#include "caldrix.h"

// ---------------------------------------------------------------- records

// A wall-clock reading with millisecond resolution.
struct TimeStamp {
  int64_t time;     // whole seconds
  int millitm;      // milliseconds, 0..999
};

// ---------------------------------------------------------------- globals

extern TimeStamp start;  // when the iterations of the running search began
extern float MaxTime;    // seconds after which the running search stops
// The increment of the last LEVEL command with its fraction (Params.inc
// keeps whole seconds), for the clock plan of person.use_clock_plan.
extern float IncrementSeconds;

// ---------------------------------------------------------------- functions

TimeStamp ReadClock();
// Seconds since `start`, in single precision.
float ElapsedSeconds();
// Centiseconds since `start`: 100 * seconds + milliseconds / 10.
int ElapsedCentis();

// The noise of a level below 10 on the aspiration centre and the time
// divisor: (10 - Skill) - r, r a random integer from 0 to 2 (10 - Skill) - 1.
int SkillNoise();

void GetTimeLimit();
void ModifyTime(int score);
int CheckTime(int ply, int score);
int ContinueSearch(int score, int nextdepth);
void SetTimeControl(const char *moves, const char *time, const char *inc);
