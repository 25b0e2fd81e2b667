// The state of the shipped engine's search (search/alphabeta): a record per
// ply of the path being searched, and the move histories that order and
// prune its moves. Both live in the worker, so that nothing is allocated
// while searching.
#pragma once

#include <cstdint>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

// A man as an index: Squares' signed code plus 6, 0 (Black king) to 12
// (White king), 6 for an empty square.
constexpr int PIECE_INDEXES = 13;
constexpr int HISTORY_MAX = 16384;  // every history stays within +/- this

// The path starts this many entries into the stack, so that a node can look
// back two plies (the continuation histories) without testing its ply.
constexpr int STACK_LOOKBACK = 4;

// ---------------------------------------------------------------- records

// What a quiet move scored after a given earlier move: [man][to square].
using ContinuationTable = int16_t[PIECE_INDEXES][64];

struct StackEntry {
  int ply = 0;
  int staticEval = NO_SCORE;  // NO_SCORE when in check or not computed
  MOVE move = NO_MOVE;        // the move played from this node (NO_MOVE for a null move)
  int piece = 0;              // the man that made it, as an index (PIECE_INDEXES)
  // The continuation table of that move, read by the nodes one and two
  // plies deeper; a null move and the entries before the root point at a
  // table that is never written, so it reads zeros.
  ContinuationTable *cont = nullptr;
  MOVE killer[2] = {NO_MOVE, NO_MOVE};
  MOVE excluded = NO_MOVE;  // the move a singular test leaves out of this node
  int inCheck = 0;          // the type of a man checking the side to move, 0 for none
  int fifty = 0;            // plies since the last capture, pawn move or castling
};

// The per-ply record of the path: entry STACK_LOOKBACK + ply belongs to the
// node at `ply`.
struct SearchStack {
  StackEntry entries[MAX_PLY + STACK_LOOKBACK + 2];
  StackEntry *at(int ply) { return &entries[STACK_LOOKBACK + ply]; }
  // Every entry back to its start; the look-back entries point at the
  // unused continuation table, so the first plies read zeros there.
  void reset(ContinuationTable *none) {
    for (StackEntry &e : entries) {
      e = StackEntry{};
      e.cont = none;
    }
  }
};

// The histories. They outlive a search; a new game does not clear them
// either, since the updates pull every entry back toward zero.
struct SearchHistories {
  int16_t quiet[2][64][64];                           // side, from, to
  int16_t capture[PIECE_INDEXES][64][7];              // mover, to, victim type
  ContinuationTable continuation[PIECE_INDEXES][64];  // earlier move's man, to
  ContinuationTable none;                             // all zeros: what a null move points at
  MOVE counter[PIECE_INDEXES][64];                    // the reply that refuted a move
};
