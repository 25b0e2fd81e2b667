// The shipped engine's search below the root: a principal-variation search
// over the worker's per-ply stack (search/stack.h) with the staged move
// picker (search/picker.h), and its quiescence search. The root node, its
// thinking lines, lines, filters and clock stay with the root search
// (search/search.h), which hands each root move's subtree to this one when
// the personality's person.use_alphabeta is in force.
//
// Depths are in plies; scores as in search/search.h.
#pragma once

#include "caldrix.h"

struct Worker;
struct StackEntry;

// ---------------------------------------------------------------- functions

// The root search's hand-over: the subtree after root move `lastmove`, the
// node at `ply` (1 below a root) with `depth` in eighths of a ply as the root
// search counts it; `incheck` and `fifty` as Search takes them. The node's
// stack entry and the one before it are filled from these.
int EnterAlphaBeta(Worker &w, int alpha, int beta, int depth, int ply, int incheck, int fifty,
                   MOVE lastmove);
// The same for a root move whose remaining depth is less than a ply.
int EnterQuiescence(Worker &w, int alpha, int beta, int ply, int incheck, int fifty, MOVE lastmove);

// One node on w.board: ss is its stack entry (ply, check, fifty-move count
// filled in by the parent). A cut node is one expected to fail high.
int AlphaBeta(Worker &w, StackEntry *ss, int alpha, int beta, int depth, bool cutNode);
int Quiescence(Worker &w, StackEntry *ss, int alpha, int beta);
