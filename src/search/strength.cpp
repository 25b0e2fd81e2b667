// The Elo limit: a table of plans from ELO_MIN to ELO_MAX, interpolated.
#include "search/strength.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "board/tables.h"
#include "search/root.h"
#include "search/time.h"

// ---------------------------------------------------------------- constants

namespace {

struct PlanRow {
  int elo;
  StrengthPlan plan;
};

// Each row: skill, nodes per move, deepest iteration, chance and margin of
// the second-best move. The 1200, 1600 and 2000 rows are measured with
// scripts/calibrate-elo (see the table in docs/measurements.md); the others are guesses
// that keep the plans weakening steadily. At 0:10 + 0.1 s the engine at
// full strength measures about 2000 on the reference's scale with the
// hand-written evaluation and about 2120 with the network, so the rows from
// 2000 up play at full strength: no budget makes it stronger than it is.
constexpr PlanRow PLANS[] = {
    {1000, {2, 500, 2, 60, 300}},        {1200, {3, 600, 3, 55, 250}},
    {1400, {4, 2500, 5, 25, 120}},       {1600, {6, 6000, 6, 20, 90}},
    {1800, {10, 100000, 20, 3, 30}},     {2000, {10, 10000000, 60, 0, 0}},
    {2200, {10, 10000000, 60, 0, 0}},    {2400, {10, 10000000, 60, 0, 0}},
};

int Blend(int a, int b, double f) { return static_cast<int>(std::lround(a + (b - a) * f)); }

}  // namespace

// ---------------------------------------------------------------- globals

int LimitStrength = 0;
int StrengthElo = ELO_DEFAULT;

// ---------------------------------------------------------------- plans

StrengthPlan PlanForElo(int elo) {
  elo = std::clamp(elo, ELO_MIN, ELO_MAX);
  size_t i = 0;
  while (i + 2 < std::size(PLANS) && elo >= PLANS[i + 1].elo) i++;
  const PlanRow &lo = PLANS[i], &hi = PLANS[i + 1];
  const double f = std::min(1.0, static_cast<double>(elo - lo.elo) / (hi.elo - lo.elo));
  StrengthPlan p;
  p.skill = Blend(lo.plan.skill, hi.plan.skill, f);
  const double logn = std::log(static_cast<double>(lo.plan.nodes)) +
                      f * (std::log(static_cast<double>(hi.plan.nodes)) -
                           std::log(static_cast<double>(lo.plan.nodes)));
  p.nodes = static_cast<uint64_t>(std::llround(std::exp(logn)));
  p.depth = Blend(lo.plan.depth, hi.plan.depth, f);
  p.second_percent = Blend(lo.plan.second_percent, hi.plan.second_percent, f);
  p.second_margin = Blend(lo.plan.second_margin, hi.plan.second_margin, f);
  return p;
}

int StrengthSkill() { return PlanForElo(StrengthElo).skill; }

int StrengthLines() {
  if (!LimitStrength) return 0;
  return PlanForElo(StrengthElo).second_percent > 0 ? 2 : 1;
}

void ApplyStrengthLimits() {
  if (!LimitStrength) return;
  const StrengthPlan p = PlanForElo(StrengthElo);
  if (NodeLimit == 0 || NodeLimit > p.nodes) NodeLimit = p.nodes;
  MaxSearchDepth = std::min(MaxSearchDepth, p.depth);
}

MOVE WeakenedChoice(MOVE best, bool analysis) {
  if (!LimitStrength || analysis || NLines < 2 || Lines[0].move != best) return best;
  const StrengthPlan p = PlanForElo(StrengthElo);
  if (RandomBelow(100) >= p.second_percent) return best;
  return Lines[1].score >= Lines[0].score - p.second_margin ? Lines[1].move : best;
}
