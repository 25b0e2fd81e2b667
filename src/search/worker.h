// One searching thread's worker: everything a search reads and writes
// besides the shared tables and settings. The main thread searches with
// MainWorker; each helper thread owns one of its own (search/pool). The
// search, quiescence and evaluation are handed the worker, so what they
// touch is in their signatures; the front ends read the main worker's root
// state and counts while it searches and after.
#pragma once

#include <array>
#include <cstdint>

#include "caldrix.h"
#include "eval/shared.h"
#include "search/root.h"
#include "search/stack.h"

// ---------------------------------------------------------------- constants

constexpr std::array<MOVE, MAX_PLY> NO_KILLERS = [] {
  std::array<MOVE, MAX_PLY> k{};
  k.fill(NO_MOVE);
  return k;
}();

// ---------------------------------------------------------------- records

// The move-ordering tables of one search: the killers per ply and the
// history of alpha raises by from and to square. A search starts them
// afresh in one assignment.
struct OrderTables {
  std::array<MOVE, MAX_PLY> Killer1 = NO_KILLERS;
  std::array<MOVE, MAX_PLY> Killer2 = NO_KILLERS;
  int History[64][64] = {};
};

// A helper's published node count (search/threads.cpp).
struct HelperCount;

struct Worker {
  // The position the search works on in place: the game's position, copied
  // when the search starts (StartFromGame, or a helper's StartFrom).
  Board board{};
  // Keys of the positions since the last irreversible move: the game's up
  // to the root at index Root.InitFifty, then the search path, InitFifty + ply.
  uint64_t Prev[MAX_REPEAT]{};
  RootState Root{};
  // The better lines of the running iteration, left out of the next line's search.
  MOVE RootSkip[MAX_LINES]{};
  int RootSkipCount = 0;
  // Some root moves are left out (RootOnly, or the better lines already
  // found): the search asks RootMoveAllowed at the root.
  int RootFilter = 0;
  int AbortFlag = 0;  // non-zero once the search must stop
  OrderTables Order{};
  // The full-skill quiet-move record by side, from and to square. It
  // outlives a search: each new search keeps it at half weight.
  int QuietHistory[2][64][64]{};
  // The shipped search's path and move histories (search/alphabeta). The
  // path starts afresh with each search; the histories carry over.
  SearchStack stack{};
  SearchHistories hist{};
  int IsCap[MAX_PLY]{};  // the move being searched at that ply captures
  int SelDepth = 0;      // deepest ply a node of the running iteration reached
  MOVE BestMoveRet = NO_MOVE;  // best move of the last finished Search call
  SearchStats Stats{};
  // The evaluation's state: its counts go to Stats, drawn material is
  // valued for the side to move in `board`.
  EvalState eval{&Stats, &board};
  // 0 for the main worker, else the helper's number from 1; a helper
  // publishes its node count in *Self.
  int HelperThread = 0;
  HelperCount *Self = nullptr;

  Worker() = default;
  Worker(const Worker &) = delete;
  Worker &operator=(const Worker &) = delete;

  // A new search of the root driver: statistics, ordering tables, root
  // state, the search stack and the network's accumulator stack start
  // afresh, the quiet-move record carries over at half weight.
  void clear();
  // A helper's start: the main worker's board, repetition keys, root state,
  // root filter, quiet-move record and histories, with statistics, ordering
  // tables, the search stack and the accumulator stack afresh. (The root driver's start from the game is
  // StartFromGame.)
  void StartFrom(const Worker &main);
};

// ---------------------------------------------------------------- globals

// The root driver's worker, the main thread's.
extern Worker MainWorker;

// ---------------------------------------------------------------- functions

// Whether w's root search may play m now (see Worker::RootFilter).
int RootMoveAllowed(const Worker &w, MOVE m);
