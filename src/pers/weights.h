// The tapered evaluation's weights: every term with an opening and an
// endgame value, and piece-square tables for both, kept in a text file that
// the personality names and a person can edit. Under person.use_phase the
// evaluation mixes the two values by the material left on the board.
#pragma once

#include <cstdio>
#include <string>

#include "caldrix.h"
#include "pers/pers.h"

// ---------------------------------------------------------------- constants

// The game phase: knights and bishops 1, rooks 2, queens 4, at most 24; 24
// is the opening, 0 a pawn ending.
constexpr int PHASE_MAX = 24;
constexpr int PHASE_MINOR = 1, PHASE_ROOK = 2, PHASE_QUEEN = 4;

// A fixed constant of the evaluation made a weight counts in percent of
// its value: 100 leaves it as it was.
constexpr int PHASE_SCALE_ONE = 100;

// Piece-square values, each phase, from White's view.
constexpr int PST_MIN = -400, PST_MAX = 400;
constexpr int PST_PIECES = 6;  // pawn .. king, indexed by piece code - 1
constexpr int PST_SIZE = PST_PIECES * 64;

// A weights file larger than this is refused unread (a personality line can
// name any file, /dev/zero too).
constexpr long PHASE_FILE_MAX_BYTES = 1 << 20;

// The tapered weights beyond the positional ones (the person.w_* rows):
//   P(field): a classic row of the personality that the evaluation scores
//     with; neutral at the personality's value, range of that row;
//   C(field, neutral, min, max): a fixed constant of the evaluation, or a
//     table of them, made a weight: the pawn's value in centipawns, the
//     others in percent of the constants they multiply.
#define PHASE_EXTRA_ROWS(P, C) \
  P(rook_score) P(knight_score) P(bishop_score) P(queen_score) \
  P(dangerous_pp) P(v_dangerous_pp) P(unstoppable_pp) P(king_safety) \
  P(rook_mobility) P(queen_mobility) \
  /* a pawn */ \
  C(pawn_score, 100, 50, 200) \
  /* the side ahead gains as material comes off */ \
  C(trade_down, 100, 0, 400) \
  /* a side without pawns */ \
  C(pawnless, 100, 0, 400) \
  /* the king's square in the endgame, by its centre tables */ \
  C(king_centre, 100, 0, 400) \
  /* men on the centre squares, by the heavy pieces on the board */ \
  C(centre_control, 100, 0, 400) \
  /* enemy men close to a king, by their value */ \
  C(king_crowd, 100, 0, 400) \
  /* a passed pawn by its distance to promotion */ \
  C(passer_rank, 100, 0, 400) \
  /* connected passed pawns by their distance */ \
  C(passer_connected, 100, 0, 400) \
  /* per passed pawn */ \
  C(passer_count, 100, 0, 400) \
  /* a pawn on the seventh whose push wins material */ \
  C(passer_push, 100, 0, 400)

// ---------------------------------------------------------------- records

// An opening and an endgame value. The arithmetic is the evaluation's own,
// done on both halves at once: with equal halves every step gives what the
// single value would, division (truncating) included.
struct PhaseScore {
  int mg = 0, eg = 0;
  constexpr PhaseScore() = default;
  constexpr PhaseScore(int both) : mg(both), eg(both) {}  // a constant of both phases
  constexpr PhaseScore(int opening, int endgame) : mg(opening), eg(endgame) {}
  constexpr PhaseScore &operator+=(PhaseScore o) { mg += o.mg; eg += o.eg; return *this; }
  constexpr PhaseScore &operator-=(PhaseScore o) { mg -= o.mg; eg -= o.eg; return *this; }
  constexpr PhaseScore &operator/=(int d) { mg /= d; eg /= d; return *this; }
  friend constexpr bool operator==(PhaseScore, PhaseScore) = default;
};
constexpr PhaseScore operator+(PhaseScore a, PhaseScore b) { return {a.mg + b.mg, a.eg + b.eg}; }
constexpr PhaseScore operator-(PhaseScore a, PhaseScore b) { return {a.mg - b.mg, a.eg - b.eg}; }
constexpr PhaseScore operator-(PhaseScore a) { return {-a.mg, -a.eg}; }
constexpr PhaseScore operator*(PhaseScore a, int n) { return {a.mg * n, a.eg * n}; }
constexpr PhaseScore operator*(int n, PhaseScore a) { return {a.mg * n, a.eg * n}; }
constexpr PhaseScore operator/(PhaseScore a, int d) { return {a.mg / d, a.eg / d}; }

// Every tapered weight by name, of one value type: the positional weights
// (in the order of the person.w_* rows), then PHASE_EXTRA_ROWS.
template <class V>
struct PhaseTermsOf {
#define PHASE_NO_ROW(...)
#define PHASE_W_FIELD(f, ...) V f;
#define PHASE_P_FIELD(f) V f;
#define PHASE_C_FIELD(f, ...) V f;
  PERSON_ADDED_ROWS(PHASE_NO_ROW, PHASE_W_FIELD)
  PHASE_EXTRA_ROWS(PHASE_P_FIELD, PHASE_C_FIELD)
#undef PHASE_W_FIELD
#undef PHASE_P_FIELD
#undef PHASE_C_FIELD
};

using PhaseTerms = PhaseTermsOf<PhaseScore>;
constexpr int PHASE_TERM_COUNT = sizeof(PhaseTermsOf<char>);
static_assert(sizeof(PhaseTerms) == PHASE_TERM_COUNT * sizeof(PhaseScore));

// The whole set a weights file holds.
struct PhaseWeights {
  PhaseTerms terms;
  PhaseScore pst[PST_PIECES][64];  // [piece code - 1][square], White's view, a8 = 0
};

// A tapered weight's name and range; the fitter moves both values in it.
struct PhaseWeightRow {
  const char *name;
  int min, max;
};

// ---------------------------------------------------------------- globals

// The rows of the weights, in the order of the fields of PhaseTerms.
extern const PhaseWeightRow PHASE_ROWS[PHASE_TERM_COUNT];
extern const char *const PST_PIECE_NAMES[PST_PIECES];  // "pawn" .. "king"
// The weights of the file the personality names (PHASE_FILE).
extern PhaseWeights PhaseFileWeights;

// ---------------------------------------------------------------- functions

// Row i with its range: a weight of the personality's classic rows takes
// that row's range.
const PhaseWeightRow &PhaseRow(int i);
// The value of weight i (PHASE_ROWS order) of a set.
inline PhaseScore &PhaseTerm(PhaseTerms &t, int i) { return reinterpret_cast<PhaseScore *>(&t)[i]; }
inline PhaseScore PhaseTerm(const PhaseTerms &t, int i) {
  return reinterpret_cast<const PhaseScore *>(&t)[i];
}
// Opening and endgame both at the value the classic evaluation scores with:
// `terms` (the positional weights in force) and `p`; tables zero. The
// tapered evaluation with these weights is the classic one.
PhaseWeights NeutralPhaseWeights(const EvalTerms &terms, const Personality &p);
// Reads a weights file whole: every weight once ("name opening endgame"),
// every table once ("pst <piece> opening|endgame" and 8 rows of 8 values,
// rank 8 first), each value in its range; '#' starts a comment. On success
// fills *out and returns true; else *out is untouched, and *error says what
// is wrong, and where ("file:line: ...").
bool ReadPhaseWeights(FILE *file, const char *name, PhaseWeights *out, std::string *error);
// The same from a file name.
bool LoadPhaseWeights(const char *name, PhaseWeights *out, std::string *error);
// Writes the set in the form ReadPhaseWeights reads, to a temporary file
// renamed over `name` once every write and the close succeeded. 1 on
// success; on failure 0 with any old file kept.
int WritePhaseWeights(const char *name, const PhaseWeights &w);
// The personality line "<file> person.weights": loads the file at once and
// names it; a file that does not load is reported with its error and
// changes nothing.
void NamePhaseWeights(const char *file);
