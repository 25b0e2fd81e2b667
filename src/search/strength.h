// Playing strength in Elo. A front end sets a limit (UCI_LimitStrength and
// UCI_Elo, the XBoard options of the same names, the elo<n> switch); the
// search then plays weaker with what it has: a lower skill level, a node
// budget per move, a depth cap and a chance of the second-best root move.
#pragma once

#include <cstdint>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int ELO_MIN = 1000;
constexpr int ELO_MAX = 2400;
constexpr int ELO_DEFAULT = 1500;

// ---------------------------------------------------------------- records

// What one Elo setting asks of a search.
struct StrengthPlan {
  int skill;           // 1 to 10, for both sides
  uint64_t nodes;      // node budget per move
  int depth;           // deepest iteration
  int second_percent;  // chance of playing the second-best root move ...
  int second_margin;   // ... when it scores at most this much less
};

// ---------------------------------------------------------------- globals

extern int LimitStrength;  // 1: play at StrengthElo
extern int StrengthElo;    // ELO_MIN to ELO_MAX

// ---------------------------------------------------------------- functions

// The plan for `elo`, clamped into the range; settings in between the
// table's rows are interpolated (the node budget geometrically).
StrengthPlan PlanForElo(int elo);
// The skill level of the search under the limit.
int StrengthSkill();
// Lines a limited search keeps to choose from: 2 when the plan may play
// the second-best move, else 1 (0 without a limit).
int StrengthLines();
// Tightens NodeLimit and MaxSearchDepth for the coming search, which is no
// analysis (an analysis is never limited); the front end's own limits stay
// in force when they are tighter.
void ApplyStrengthLimits();
// The move a limited search plays instead of `best`: now and then the
// second line's, when it is close enough. `best` without a limit and in
// analysis.
MOVE WeakenedChoice(MOVE best, bool analysis);
