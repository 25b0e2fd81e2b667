// The evaluation's front door: the side-to-move score the search uses, the
// cheap lazy (material) score and its cut-off, decided-material tests, and
// the console's static analysis report. Inside the evaluation every score is
// White minus Black, in centipawns; only Eval turns it to the mover's view.
#pragma once

#include <cstdint>

#include "caldrix.h"
#include "pers/pers.h"

// ---------------------------------------------------------------- constants

constexpr int WON_GAME_SCORE = 10000;  // bare king against decisive material

// ---------------------------------------------------------------- globals

// Passed pawns found by the last LazyEval of this thread.
extern thread_local constinit BITBOARD PassedMask;
// The positional weights the evaluation scores with: the personality's
// person.w_* rows at full skill, their defaults below it (UseEvalTerms).
extern EvalTerms Terms;

// ---------------------------------------------------------------- functions

// Puts the weights for the current Skill and personality in force (and
// forgets the pawn scores made with other weights). Called before each
// search; EvalMain itself notices a change of Skill and a personality
// loaded or reset, so only a direct change of a weight needs this call.
void UseEvalTerms();
// Score of `b` for its side to move; alpha and beta in that same view.
int Eval(Board *b, int alpha, int beta);
// White's view, window in White's view.
int EvalMain(Board *b, int alpha, int beta);
// Material, trade-down term and passed pawns, White's view. Stores the
// position's game stage in b->gamestage and rewrites PassedMask.
int LazyEval(Board *b);
// +WON_GAME_SCORE, -WON_GAME_SCORE or 0.
int IsWonGame(const Board *b);
// Prints the static analysis report of the position.
void Analyse(Board b);
