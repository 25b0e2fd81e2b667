// The alpha-beta search, the quiescence search and the move ordering.
// Depths are in eighths of a ply; scores are centipawns for the side to move
// at the node, with a mate at ply p scoring CMSCORE - p. The iteration depth
// GlobalDepth and the tablebase flag TBHit belong to the root driver.
#pragma once

#include "caldrix.h"
#include "search/worker.h"

// ---------------------------------------------------------------- records

// One move of a node's list with its ordering score.
struct MoveScore {
  MOVE move;
  int score;
};

// ---------------------------------------------------------------- functions

// Both search B in place with w's tables and counts; B is w.board but for
// tests. The node's best move is left in w.BestMoveRet.
int Search(Worker &w, Board *B, int alpha, int beta, int depth, int ply, int incheck, int fifty,
           int nullok, MOVE lastmove);
int Quiesce(Worker &w, Board *B, int alpha, int beta, int ply, int fifty, int incheck);

// 0 when no null move may be tried, else the extra reduction in eighths.
int NullOK(Board *B, int depth);
// Moves the best-scored entry of [start, end) to start; the earliest wins ties.
void SortFrom(MoveScore *list, int start, int end);
// The entry's move raised alpha at `ply`: history and killers.
void IncreaseCounts(Worker &w, const MoveScore &entry, int ply);

// Score the moves of [begin, end) for the full-width search, dropping illegal
// castling and (when in check) illegal evasions; returns the entries written.
int FilterMovelist(Worker &w, MOVE *begin, MOVE *end, Board *B, MoveScore *entries, int ply,
                   MOVE hashmove, int incheck);
// The same for captures and promotions in quiescence, pruning losing captures
// and those that cannot reach `need` (alpha minus the stand-pat score).
int FilterMovelistQui(Worker &w, MOVE *begin, MOVE *end, Board *B, MoveScore *entries, int ply,
                      int need, MOVE hashmove);
