// The alpha-beta search, the quiescence search and the move ordering.
// Depths are in eighths of a ply; scores are centipawns for the side to move
// at the node, with a mate at ply p scoring CMSCORE - p. The iteration depth
// GlobalDepth and the tablebase flag TBHit belong to the root driver.
#pragma once

#include <array>
#include <cstdint>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr std::array<MOVE, MAX_PLY> NO_KILLERS = [] {
  std::array<MOVE, MAX_PLY> k{};
  k.fill(NO_MOVE);
  return k;
}();

// ---------------------------------------------------------------- records

// One move of a node's list with its ordering score.
struct MoveScore {
  MOVE move;
  int score;
};

// The move-ordering tables of one search: the killers per ply and the
// history of alpha raises by from and to square. A search starts them
// afresh in one assignment; each searching thread would own one.
struct OrderTables {
  std::array<MOVE, MAX_PLY> Killer1 = NO_KILLERS;
  std::array<MOVE, MAX_PLY> Killer2 = NO_KILLERS;
  int History[64][64] = {};
};

// ---------------------------------------------------------------- globals

// Each searching thread has its own of these (see search/threads.h).
extern thread_local constinit OrderTables Order;
// The full-skill quiet-move record by side, from and to square. It outlives
// a search: each new search keeps it at half weight.
extern thread_local constinit int QuietHistory[2][64][64];
extern thread_local constinit MOVE BestMoveRet;   // best move of the last finished Search call
extern thread_local constinit int IsCap[MAX_PLY]; // the move being searched at that ply captures
extern thread_local constinit int SelDepth;       // deepest ply a node of the running iteration reached

// ---------------------------------------------------------------- functions

int Search(Board *B, int alpha, int beta, int depth, int ply, int incheck, int fifty,
           int nullok, MOVE lastmove);
int Quiesce(Board *B, int alpha, int beta, int ply, int fifty, int incheck);

// 0 when no null move may be tried, else the extra reduction in eighths.
int NullOK(Board *B, int depth);
// Moves the best-scored entry of [start, end) to start; the earliest wins ties.
void SortFrom(MoveScore *list, int start, int end);
// The entry's move raised alpha at `ply`: history and killers.
void IncreaseCounts(const MoveScore &entry, int ply);

// Score the moves of [begin, end) for the full-width search, dropping illegal
// castling and (when in check) illegal evasions; returns the entries written.
int FilterMovelist(MOVE *begin, MOVE *end, Board *B, MoveScore *entries, int ply,
                   MOVE hashmove, int incheck);
// The same for captures and promotions in quiescence, pruning losing captures
// and those that cannot reach `need` (alpha minus the stand-pat score).
int FilterMovelistQui(MOVE *begin, MOVE *end, Board *B, MoveScore *entries, int ply,
                      int need, MOVE hashmove);
