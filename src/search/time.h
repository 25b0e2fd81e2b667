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
// Seconds of the running search its budget does not count: a search that
// began on the opponent's time is timed from the moment its move arrived.
extern float Gift;
// Seconds an XBoard ponder search ran before the expected move arrived: the
// move's budget counts them (the engine moves sooner after a long ponder),
// its clock does not.
extern float OffClock;

// Limits a front end sets for its next search. XBoard's clocks always rule
// its searches; a UCI "go" with clocks sets UseClocks, and its "movestogo"
// replaces the count that XBoard's level gives (0: none given).
extern int UseClocks;
extern int MovesToGo;
extern uint64_t NodeLimit;  // nodes after which the search stops; 0 for none
// Milliseconds a UCI front end and its line lose per move ("Move Overhead"),
// taken from every budget its clocks give.
extern int MoveOverheadMs;
// 1 when Params.movetime is the exact time of every move (XBoard's "st", UCI's
// "go movetime"): no clock stretches or shortens it, and iterations go on
// while it lasts.
extern int ExactMoveTime;
// When the front end read the line that asked for the coming search, or
// {0, 0}: the search's budget counts from that moment, its set-up included.
// The next search takes it and clears it.
extern TimeStamp Requested;

// ---------------------------------------------------------------- functions

TimeStamp ReadClock();
// Seconds from `from` to `to`.
float SecondsBetween(TimeStamp from, TimeStamp to);
// Requested, cleared, or the time now when no line asked for the search.
TimeStamp TakeRequested();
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
// 1 when the clocks set the budget of the coming search.
int ClocksRule();
void SetTimeControl(const char *moves, const char *time, const char *inc);
// Seconds as XBoard writes them ("3", "0.1"): a lenient decimal integer
// (as ReadNumber reads it) with an optional fraction; negative reads as 0.
float ReadSeconds(const char *text);
