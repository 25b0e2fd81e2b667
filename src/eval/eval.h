// The evaluation's front door: the side-to-move score the search uses, the
// cheap lazy (material) score and its cut-off, decided-material tests, and
// the console's static analysis report. Inside the evaluation every score is
// White minus Black, in centipawns; only Eval turns it to the mover's view.
#pragma once

#include <cstdint>

#include "caldrix.h"
#include "eval/shared.h"
#include "eval/taper.h"
#include "pers/pers.h"
#include "pers/weights.h"

// ---------------------------------------------------------------- constants

constexpr int WON_GAME_SCORE = 10000;  // bare king against decisive material

// The trace's window: wide enough that the lazy evaluation never cuts.
constexpr int TRACE_WINDOW = 100000000;
constexpr int MAX_TRACED_MEN = 32;

// ---------------------------------------------------------------- records

// The tapered evaluation of a position as a linear form of its weights, for
// the fitter: the score is form.constant + sum form.c[i] * w_i(phase) over
// the weights, plus the sign times the table value of each man, each
// weight and table value mixed as the evaluation mixes them
// ((opening * phase + endgame * (24 - phase)) / 24), up to rounding.
struct TracedEval {
  EvalTrace form;
  int phase = 0;
  int men = 0;
  uint16_t pst_index[MAX_TRACED_MEN];  // piece (code - 1) * 64 + square from White's view
  int8_t pst_sign[MAX_TRACED_MEN];     // +1 White, -1 Black
};

// ---------------------------------------------------------------- globals


// ---------------------------------------------------------------- functions

// Puts the weights for the current Skill and personality in force (and
// forgets the pawn scores made with other weights). Called before each
// search; EvalMain itself notices a change of Skill and a personality
// loaded or reset, so only a direct change of a weight or of
// person.use_network needs this call. Also settles the network in force.
void UseEvalTerms();
// Score of `b` for its side to move; alpha and beta in that same view.
int Eval(EvalState &es, Board *b, int alpha, int beta);
// White's view, window in White's view: the network's score while one is
// in force (NetworkActive, eval/network.h), else HandWrittenEval's.
int EvalMain(EvalState &es, Board *b, int alpha, int beta);
// The hand-written evaluation, White's view, of a position that is not a
// material draw.
int HandWrittenEval(EvalState &es, Board *b, int alpha, int beta);
// Material, trade-down term and passed pawns, White's view. Stores the
// position's game stage in b->gamestage and rewrites es.PassedMask.
int LazyEval(EvalState &es, Board *b);
// The game phase: PHASE_MAX with every piece on the board, 0 with pawns
// and kings only.
int GamePhase(const Board *b);
// The opening and endgame values mixed by the phase.
inline int MixPhases(PhaseScore s, int phase) {
  return (s.mg * phase + s.eg * (PHASE_MAX - phase)) / PHASE_MAX;
}
// The tapered evaluation of b (White's view, no lazy cut) as a linear form
// of the tapered weights, with the personality's weights in force deciding
// where the score is clamped to a draw.
void TraceEval(EvalState &es, Board *b, TracedEval *t);
// +WON_GAME_SCORE, -WON_GAME_SCORE or 0.
int IsWonGame(const Board *b);
// Prints the static analysis report of the position.
void Analyse(Board b);
