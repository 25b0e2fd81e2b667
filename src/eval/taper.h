// One evaluation, three kinds of score. The scorers are written once over a
// score type S: int (the classic evaluation, one weight per term),
// PhaseScore (the tapered evaluation: opening and endgame sums, mixed once
// by the game phase) and EvalTrace (for the fitter: the score as a linear
// form of the tapered weights, a coefficient per weight). EvalWeights<S>
// gives each its weights: T() the positional ones, P() the personality's
// classic ones, F() the fixed constants made weights, Scale() a constant
// times such a weight.
#pragma once

#include "caldrix.h"
#include "pers/pers.h"
#include "pers/weights.h"

// ---------------------------------------------------------------- records

// A score as constant + sum of c[i] times tapered weight i (PHASE_ROWS
// order), the same for both phases. Division is exact here, so terms the
// evaluation halves are linear only up to its rounding.
struct EvalTrace {
  float c[PHASE_TERM_COUNT] = {};
  float constant = 0;
  EvalTrace() = default;
  EvalTrace(int k) : constant(static_cast<float>(k)) {}  // a constant
  EvalTrace &operator+=(const EvalTrace &o) {
    for (int i = 0; i < PHASE_TERM_COUNT; ++i) c[i] += o.c[i];
    constant += o.constant;
    return *this;
  }
  EvalTrace &operator-=(const EvalTrace &o) {
    for (int i = 0; i < PHASE_TERM_COUNT; ++i) c[i] -= o.c[i];
    constant -= o.constant;
    return *this;
  }
  EvalTrace &operator*=(float f) {
    for (int i = 0; i < PHASE_TERM_COUNT; ++i) c[i] *= f;
    constant *= f;
    return *this;
  }
  EvalTrace &operator/=(int d) { return *this *= 1.0f / static_cast<float>(d); }
};
inline EvalTrace operator+(EvalTrace a, const EvalTrace &b) { return a += b; }
inline EvalTrace operator-(EvalTrace a, const EvalTrace &b) { return a -= b; }
inline EvalTrace operator-(EvalTrace a) { return a *= -1.0f; }
inline EvalTrace operator*(EvalTrace a, int n) { return a *= static_cast<float>(n); }
inline EvalTrace operator*(int n, EvalTrace a) { return a *= static_cast<float>(n); }
inline EvalTrace operator/(EvalTrace a, int d) { return a /= d; }

// The fixed constants as the classic evaluation has them.
struct ClassicFixed {
#define TAPER_NO_ROW(...)
#define TAPER_C_FIELD(f, neutral, ...) int f = neutral;
  PHASE_EXTRA_ROWS(TAPER_NO_ROW, TAPER_C_FIELD)
#undef TAPER_NO_ROW
#undef TAPER_C_FIELD
};

// ---------------------------------------------------------------- globals

inline constexpr ClassicFixed CLASSIC_FIXED{};

extern EvalTerms Terms;                // eval.h: the classic positional weights in force
extern PhaseWeights PhaseInForce;      // the tapered weights in force (under use_phase)
// Weight i of the trace is the unit form of weight i.
extern const PhaseTermsOf<EvalTrace> &TraceUnits();

// Whether a weight scores anything, so that its term must be computed: the
// trace computes every term.
inline bool Weighs(int w) { return w != 0; }
inline bool Weighs(PhaseScore w) { return w != PhaseScore(); }
inline bool Weighs(const EvalTrace &) { return true; }

template <class S>
struct EvalWeights;

template <>
struct EvalWeights<int> {
  static const EvalTerms &T() { return Terms; }
  static const Personality &P() { return person; }
  static const ClassicFixed &F() { return CLASSIC_FIXED; }
  static int Scale(int c, int) { return c; }
  static bool HeavyMobility() { return PERSON_ON(rook_mobility) || PERSON_ON(queen_mobility); }
};

template <>
struct EvalWeights<PhaseScore> {
  static const PhaseTerms &T() { return PhaseInForce.terms; }
  static const PhaseTerms &P() { return PhaseInForce.terms; }
  static const PhaseTerms &F() { return PhaseInForce.terms; }
  static PhaseScore Scale(int c, PhaseScore s) {
    return {c * s.mg / PHASE_SCALE_ONE, c * s.eg / PHASE_SCALE_ONE};
  }
  static bool HeavyMobility() {
    const PhaseTerms &t = PhaseInForce.terms;
    return t.rook_mobility != PhaseScore() || t.queen_mobility != PhaseScore();
  }
};

template <>
struct EvalWeights<EvalTrace> {
  static const PhaseTermsOf<EvalTrace> &T() { return TraceUnits(); }
  static const PhaseTermsOf<EvalTrace> &P() { return TraceUnits(); }
  static const PhaseTermsOf<EvalTrace> &F() { return TraceUnits(); }
  static EvalTrace Scale(int c, EvalTrace s) {
    return s *= static_cast<float>(c) / static_cast<float>(PHASE_SCALE_ONE);
  }
  // Every term is traced, whatever its weight now.
  static bool HeavyMobility() { return true; }
};
