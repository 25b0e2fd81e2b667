// What every node of both searches does alike: make and unmake a move with
// the network's accumulators following, score a draw, and probe the endgame
// tables.
#pragma once

#include "caldrix.h"
#include "eval/network.h"
#include "moves/moves.h"
#include "pers/pers.h"
#include "search/worker.h"

// DoMove and UndoMove for the moves below which a position may be
// evaluated: with a network in force its accumulator stack follows them.
// With none, a branch that always goes the same way.
inline UNDO MakeMove(Worker &w, Board *B, MOVE m) {
  if (!NetworkActive) [[likely]]
    return DoMove(B, m);
  const NnueChange change = NnueMoveChange(*B, m);
  const uint64_t from = B->key;
  const UNDO undo = DoMove(B, m);
  NetworkPush(w.eval.network, change, from, B->key);
  return undo;
}

inline void UnmakeMove(Worker &w, Board *B, MOVE m, const UNDO &undo) {
  UndoMove(B, m, undo);
  if (NetworkActive) [[unlikely]]
    NetworkPop(w.eval.network);
}

// A draw is worth person.draw_score to the side the computer searches for.
inline int DrawScore(const Worker &w, const Board *B) {
  return B->side == w.board.side ? person.draw_score : -person.draw_score;
}

// A node below the root (`depth` in eighths of a ply) asks the Syzygy and
// then the Gaviota tables; on a hit the score is stored in the
// transposition table and returned in *score. The Syzygy tables are asked
// only right after a capture or pawn move (`fifty` 0), where their result is
// exact.
bool ProbeEndgameTables(Worker &w, Board *B, int depth, int ply, int fifty, int *score);
