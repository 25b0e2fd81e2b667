// Time management. All clocks of the protocol are centiseconds; the budget
// of a move (Params.movetime, MaxTime) is seconds.
#include "search/threads.h"
#include "search/time.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "board/board.h"
#include "board/tables.h"
#include "moves/moves.h"
#include "pers/pers.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/worker.h"
#include "util/text.h"

// ---------------------------------------------------------------- constants

namespace {

constexpr float MAX_LOSS_STEPS = 5.0f;     // cap of the score-drop exponent
constexpr float WINNING_DAMPING = 0.6f;    // a drop hurts less while still ahead
constexpr int SUDDEN_DEATH_FLOOR = 499;    // centiseconds: below, fixed depth only
constexpr int CLOCK_RESERVE = 99;          // centiseconds never used up
constexpr int MANY_PIECES = 70;            // material points of a full board
constexpr float CONTINUE_FACTOR = 1.5f;    // an iteration costs about half the past
constexpr int DRAW_SHALLOW_DEPTH = 8, DRAW_SHALLOW_NODES = 2000;
constexpr int DRAW_DEEP_DEPTH = 15, DRAW_DEEP_NODES = 4000;
constexpr float STOP_MARGIN_SHARE = 0.1f;  // an exact time stops at most this much early

// The clock plan (person.use_clock_plan): the clock above a reserve is
// shared among the moves left and most of the increment is spent on every
// move; a move never takes more than a third of the clock above the
// reserve, and below the reserve the clock is rebuilt from half the
// increment, so a low clock still gets a timed search but the reserve
// absorbs the stalls of a busy machine (table probes, scheduling).
constexpr float PLAN_INCREMENT_SHARE = 0.9f;
constexpr float PLAN_LOW_INCREMENT_SHARE = 0.5f;
constexpr float PLAN_RESERVE = 1.5f;     // seconds never planned for
constexpr float PLAN_MOVE_SHARE = 3.0f;  // at most 1/3 of the rest per move
constexpr float PLAN_MIN_MOVE = 0.02f;   // seconds: keeps every search timed
constexpr int PLAN_CLOCK_RESERVE = 50;   // centiseconds kept when stopping

// The plan is for full skill under clocks that rule every search (XBoard's).
bool ClockPlan() { return person.use_clock_plan && Skill == SKILL_FULL && Front.mode().clocks; }

// Seconds on the clock above the plan's reserve (negative below it).
float PlanRest() { return static_cast<float>(Params.mytime) / 100.0f - PLAN_RESERVE; }

// Quiescence may store only when the table is large for the time per move.
bool TableLargeFor(int hash, int minimum, float movetime) {
  return hash > minimum && std::ldexp(1.0, hash - minimum - 1) > movetime;
}

}  // namespace

// ---------------------------------------------------------------- globals

TimeStamp start = {0, 0};
float MaxTime = 0.0f;
float Gift = 0.0f;
float OffClock = 0.0f;
int UseClocks = 0;
int MovesToGo = 0;
uint64_t NodeLimit = 0;
int MoveOverheadMs = 10;
int ExactMoveTime = 0;
TimeStamp Requested = {0, 0};

namespace {

// No moves per control: the clock must last the whole game.
bool SuddenDeath() { return Params.moves == 0 && MovesToGo <= 0; }

bool NodesSpent() { return NodeLimit > 0 && SearchNodes() >= NodeLimit; }

// Seconds an exact move time stops early: the longest stretch between two
// time checks of the running search so far, so that the check after the
// last one in time would not come too late. A stall of the machine must not
// end the move much sooner, hence the cap.
float StopMargin() {
  static TimeStamp timed = {-1, 0};
  static float last = 0.0f, longest = 0.0f;
  const float now = ElapsedSeconds();
  if (timed.time != start.time || timed.millitm != start.millitm) {
    // The first check of a search follows the iterations that need none.
    timed = start;
    last = now;
    longest = 0.0f;
  }
  longest = std::max(longest, now - last);
  last = now;
  return std::min(longest, STOP_MARGIN_SHARE * MaxTime);
}

}  // namespace

// ---------------------------------------------------------------- clock

// A monotonic clock: a wall-clock jump must not end or stretch a search.
TimeStamp ReadClock() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return {static_cast<int64_t>(ts.tv_sec), static_cast<int>(ts.tv_nsec / 1000000)};
}

float SecondsBetween(TimeStamp from, TimeStamp to) {
  return static_cast<float>(to.time - from.time) + (to.millitm - from.millitm) / 1000.0f;
}

float ElapsedSeconds() { return SecondsBetween(start, ReadClock()); }

TimeStamp TakeRequested() {
  const TimeStamp asked = Requested;
  Requested = {0, 0};
  return asked.time == 0 && asked.millitm == 0 ? ReadClock() : asked;
}

int ElapsedCentis() {
  const TimeStamp now = ReadClock();
  return static_cast<int>(100 * (now.time - start.time) + (now.millitm - start.millitm) / 10);
}

// ---------------------------------------------------------------- budget

int SkillNoise() {
  const int spread = SKILL_FULL - Skill;
  return spread > 0 ? spread - RandomBelow(2 * spread) : 0;
}

void GetTimeLimit() {
  const int M = Params.moves;
  const int K = Params.mytime;

  // Moves left to share the clock among.
  float N;
  if (MovesToGo > 0 || M != 0) {
    const int k = mvno / 2;
    const int left = (MovesToGo > 0 ? MovesToGo : M - (k % M)) + 1;
    N = left > 1 ? 1.1f * static_cast<float>(left) : static_cast<float>(left);
  } else {
    N = (2 * person.game_length - mvno) * 0.5f;
    if (N < person.min_left) N = static_cast<float>(person.min_left);
  }
  if (Params.otime > K && N > 10) N += 1;
  if (Current_Board.WhiteMaterial + Current_Board.BlackMaterial > MANY_PIECES && N > 10) N -= 1;

  // Weaker levels share the clock less evenly.
  if (Skill < SKILL_FULL) {
    N += static_cast<float>(SkillNoise());
    if (N < 2) N = 2;
  }

  Params.movetime = static_cast<float>(K) / (100.0f * N);
  if (ClockPlan()) {
    // Clock plan (+111 Elo +/-63, 100 games at 10+0.1, LOS 100%)
    const float rest = PlanRest();
    if (rest > 0.0f) {
      Params.movetime = rest / N + PLAN_INCREMENT_SHARE * Params.inc;
      if (Params.movetime > rest / PLAN_MOVE_SHARE) Params.movetime = rest / PLAN_MOVE_SHARE;
    } else {
      Params.movetime = PLAN_LOW_INCREMENT_SHARE * Params.inc;
    }
    if (Params.movetime < PLAN_MIN_MOVE) Params.movetime = PLAN_MIN_MOVE;
  } else {
    if (K <= SUDDEN_DEATH_FLOOR && SuddenDeath()) Params.movetime = 0.0f;
    if (Params.inc > 0) Params.movetime += Params.inc;
  }

  if (UseClocks)
    Params.movetime = std::max(0.0f, Params.movetime - static_cast<float>(MoveOverheadMs) / 1000.0f);

  QStore = TableLargeFor(Params.hash, 8, Params.movetime) ? 1 : 0;
  QStoreAll = TableLargeFor(Params.hash, 11, Params.movetime) ? 1 : 0;
}

void ModifyTime(int score) {
  MaxTime = Params.movetime;
  if (!ClocksRule() || Params.test || score > MainWorker.Root.PreviousScore) return;

  // Stretch the budget geometrically with the drop of the score.
  float d = static_cast<float>(MainWorker.Root.PreviousScore - score) / static_cast<float>(person.loss_scale);
  if (d > MAX_LOSS_STEPS) d = MAX_LOSS_STEPS;
  if (score > 0) d *= WINNING_DAMPING;
  const float f = std::pow(person.base_incr / 10.0f, d);
  MaxTime = Params.movetime * f;

  // In sudden death never bet more than half the clock.
  if (SuddenDeath()) {
    const float half = static_cast<float>(Params.mytime) / 200.0f;
    if (f > 1.0f && half < Params.movetime * f) MaxTime = half;
    if (half < 2.0f && !ClockPlan()) MaxTime = 0.0f;
  }

  // Under the clock plan a falling score stretches a move to a third of the
  // clock above the reserve at most.
  if (ClockPlan()) {
    const float cap = std::max(PlanRest() / PLAN_MOVE_SHARE, Params.movetime);
    if (MaxTime > cap) MaxTime = cap;
  }
}

int CheckTime(int ply, int score) {
  const float t = ElapsedSeconds() - Gift;
  if (ply == 0) ModifyTime(score);

  // The switches only go off here: the table proved small for this time.
  if (Params.hash <= 8 || std::ldexp(1.0, Params.hash - 9) < Params.movetime) QStore = 0;
  if (Params.hash <= 11 || std::ldexp(1.0, Params.hash - 12) < Params.movetime) QStoreAll = 0;

  if (t >= MaxTime || NodesSpent()) return 1;
  if (ExactMoveTime && t + StopMargin() >= MaxTime) return 1;
  const int reserve = ClockPlan() ? PLAN_CLOCK_RESERVE : CLOCK_RESERVE;
  const float on_clock = t - OffClock;
  if (ClocksRule() && Params.mytime - static_cast<int>(std::floor(100.0f * on_clock)) <= reserve)
    return 1;
  return 0;
}

int ContinueSearch(int score, int nextdepth) {
  const Worker &w = MainWorker;
  if (w.Stats.Nodecount == 0) return 0;

  // A draw seen in a tiny tree will not change with more depth.
  if (std::abs(score) == std::abs(person.draw_score)) {
    if (w.Root.GlobalDepth > DRAW_SHALLOW_DEPTH && w.Stats.Nodecount < DRAW_SHALLOW_NODES) return 0;
    if (w.Root.GlobalDepth > DRAW_DEEP_DEPTH && w.Stats.Nodecount < DRAW_DEEP_NODES) return 0;
  }
  if (w.AbortFlag || NodesSpent()) return 0;
  if (nextdepth <= Params.depth) return 1;
  if (Params.movetime == 0.0f) return 0;

  const float t = ElapsedSeconds() - Gift;
  ModifyTime(score);
  // An exact time is spent whole: the next iteration stops when it runs out.
  if (ExactMoveTime) return t < MaxTime ? 1 : 0;
  if (Params.test) return t <= MaxTime ? 1 : 0;
  return CONTINUE_FACTOR * t <= MaxTime ? 1 : 0;
}

int ClocksRule() { return (Front.mode().clocks || UseClocks) && !ExactMoveTime; }

void SetTimeControl(const char *moves, const char *time, const char *inc) {
  (void)time;  // the clock itself arrives with every TIME command
  // A negative count or increment means nothing to a clock: take it as none.
  const long m = ReadNumber(moves);
  Params.moves = m > 0 ? static_cast<int>(m) : 0;
  Params.inc = ReadSeconds(inc);
}

float ReadSeconds(const char *text) {
  const long whole = ReadNumber(text);
  if (whole < 0) return 0.0f;

  // The fraction, only right after the digits of the whole part.
  const char *p = text;
  while (isspace(static_cast<unsigned char>(*p))) p++;
  if (*p == '+') p++;
  while (isdigit(static_cast<unsigned char>(*p))) p++;
  double fraction = 0.0, scale = 0.1;
  if (*p == '.') {
    for (p++; isdigit(static_cast<unsigned char>(*p)) && scale > 1e-9; p++, scale /= 10)
      fraction += (*p - '0') * scale;
  }
  return static_cast<float>(static_cast<double>(whole) + fraction);
}
