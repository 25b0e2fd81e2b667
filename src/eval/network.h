// The network evaluation in the engine: which network evaluates, and each
// searching thread's stack of accumulators, one per ply.
//
// The search records, before each move it makes, what the move changes
// among the men, and forgets it when the move is taken back; nothing more.
// Only an evaluation brings the accumulators up to date: it walks back to
// the last one computed and applies the changes forward. Every entry knows
// the key of its position and of the one it came from, so a stack that does
// not belong to the board (a move made without its record, a fresh worker,
// a position set up by hand) is noticed and the accumulator refreshed from
// the board: an evaluation never reads a wrong accumulator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "caldrix.h"
#include "eval/nnue.h"
#include "eval/shared.h"

// ---------------------------------------------------------------- constants

// The search evaluates at most MAX_PLY - 1 plies below its root; the rest
// is room for whatever starts below a root of its own.
constexpr int NETWORK_STACK_SIZE = MAX_PLY + 8;

// ---------------------------------------------------------------- records

// One ply: the accumulator of the position whose key is `key`, reached by
// `change` from the position whose key is `from`; `computed` once the
// accumulator holds that position's sums.
struct NetworkEntry {
  NnueAccumulator acc;
  NnueChange change;
  uint64_t from;
  uint64_t key;
  bool computed;
};

// ---------------------------------------------------------------- globals

// The EvalFile setting: a network file, or "none" (also empty) for none.
extern char EVAL_FILE[NAME_SIZE];
// 1 while the network EVAL_FILE named is loaded and evaluates, whatever
// the personality says; 0 with no file (the bench's state).
extern int EvalFileInUse;
// The network that evaluates, or null for the hand-written evaluation:
// the file's network while EvalFileInUse, else the build's own network when
// person.use_network is on (and the build has one). UpdateNetworkInForce
// keeps it; the search reads it at every move.
extern const NnueNetwork *NetworkActive;
// Counts the changes of the network in force: accumulators computed under
// another count are stale.
extern unsigned NetworkVersion;
// The network built into the program (run/caldrix.nnue at build time), and
// its size in bytes; 0 when the build had none.
extern const unsigned char EMBEDDED_NETWORK_BYTES[];
extern const size_t EMBEDDED_NETWORK_SIZE;

// ---------------------------------------------------------------- functions

// Sets NetworkActive from the personality, the skill and the loaded file.
void UpdateNetworkInForce();
// EvalFile changed: loads the file it names (NnueLoadFile), or drops the
// file's network for "none". A refused file is reported and changes
// nothing: the setting goes back to the file in force, the evaluation
// stays as it was.
void LoadEvalFile();
// What evaluates, for the console: the file's name, "built-in network" or
// "hand-written evaluation".
const char *NetworkInForceName();

// A search starts at b: the stack is one entry, to be refreshed from the
// board.
void NetworkReset(NetworkState &ns);
// The stack's memory, at its first use by a worker.
void NetworkAllocate(NetworkState &ns);
void NetworkFree(NetworkState &ns);

// A move made from the position keyed `from` to the one keyed `key`,
// changing the men by `c`. Pushes beyond the stack's end are only counted:
// those positions are refreshed from the board.
inline void NetworkPush(NetworkState &ns, const NnueChange &c, uint64_t from, uint64_t key) {
  if (!ns.entries) NetworkAllocate(ns);
  if (ns.top + 1 >= NETWORK_STACK_SIZE) {
    ++ns.lost;
    return;
  }
  NetworkEntry &e = ns.entries[++ns.top];
  e.change = c;
  e.from = from;
  e.key = key;
  e.computed = false;
}

// The last pushed move was taken back.
inline void NetworkPop(NetworkState &ns) {
  if (ns.lost > 0) --ns.lost;
  else if (ns.top > 0) --ns.top;
}

// The network's score of b for its side to move, in centipawns, from the
// accumulator of the stack's top (brought up to date, or refreshed from b).
int NetworkScore(EvalState &es, const NnueNetwork &net, const Board &b);
