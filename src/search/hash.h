// The two transposition tables: one for White to move, one for Black to
// move, so the side is never part of the key. Entries age once per search
// and are forgotten after three searches in which nobody found or stored them.
//
// Every searching thread reads and writes the tables without a lock. A slot
// is two words written one after the other; the key half is stored XORed
// with a fold of the other word, so a slot whose words come from two
// different writers fails the key check and reads as empty. A stored move
// is still only a hint: the search plays only moves its generator made, and
// every other reader checks the move's legality before using it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int HASH_EXACT = 0;
constexpr int HASH_LOWER = 1;   // the true score is at least `score`
constexpr int HASH_UPPER = 2;   // the true score is at most `score`
constexpr int HASH_THREAT = 3;  // the side to move faces a mate: no null move here

constexpr int MAX_HASH_SIZE = 20;  // 2^n kB for both tables together

// Sizes in megabytes for both tables together (UCI Hash, XBoard memory).
constexpr long long HASH_MIN_MB = 1;
constexpr long long HASH_MAX_MB = 65536;

// ---------------------------------------------------------------- records

// One entry as the search reads it.
struct HashEntry {
  MOVE move;          // -1 for none
  uint32_t key_high;  // upper half of the key
  int16_t depth;      // eighths of a ply; 0 or less marks an empty slot
  int32_t score;      // side to move's view, mate scale of the search
  int8_t age;         // expiries since last found or stored; stops at 127
  int32_t type;       // HASH_EXACT .. HASH_THREAT
};

// One slot of a table. `check`: key_high XOR the fold of `data` (bits
// 32-63), move (0-16, all ones for none), type (17-18), and the expiry count
// at which the entry was last found or stored (19-31), from which its age
// follows. `data`: score (0-31), depth (32-47). All zero is an empty slot.
struct HashSlot {
  std::atomic<uint64_t> check;
  std::atomic<uint64_t> data;
};

// ---------------------------------------------------------------- globals

extern HashSlot *TableW;
extern HashSlot *TableB;
extern int64_t NHash;     // entries per table; 0 while none are allocated
// Whether quiescence may use the tables: the time budget of a search sets
// them by the size of the tables.
extern int QStore;        // quiescence stores mates and cut-offs
extern int QStoreAll;     // quiescence stores every finished node

// ---------------------------------------------------------------- functions

// Largest odd prime not above n (3 for n <= 4).
int64_t LargestPrime(int64_t n);
// Entries per table for hash size n (2^n kB).
int64_t HashTableSize(int n);
// Entries per table when both tables together take `megabytes` MB.
int64_t HashEntriesForMegabytes(long long megabytes);
// Allocates both tables for Params.hash unless they exist already; ends the
// program when the memory cannot be had. Called as each search starts: the
// tables are emptied when the evaluation changed since the last search (a
// new network in force, another personality), whose scores they hold.
void SetupHash();
// Frees both tables; the next SetupHash allocates them anew for
// Params.hash, whatever size ResizeHash gave them.
void FreeHash();
// Makes both tables together `megabytes` MB, now and empty (tables of that
// size already allocated are emptied in place), and sets Params.hash to the
// largest 2^n kB within that size. A size out of range or beyond the memory
// the machine can give is refused: the answer is then the reason, and the
// tables stay as they were. No search may be running.
std::string ResizeHash(long long megabytes);
// The size of the tables in megabytes: the size ResizeHash gave them, else
// 2^Params.hash kB (at least 1 MB).
long long HashMegabytes();
// Memory the process could still take, in bytes: the least of the
// machine's available memory, its address-space limit and its control
// group's limit. INT64_MAX when none is known.
int64_t AvailableMemory();
// Empties every slot of both tables in place, with ClearThreads threads.
// No search may be running.
void ClearHash();
// Zeroes `bytes` bytes from p, which a large table aligns to 2 MB, in up
// to `threads` shares on as many threads (fewer when the bytes are few).
void ZeroBytes(void *p, size_t bytes, int threads);
// The threads worth emptying `bytes` bytes of a table with: one per 32 MB,
// at most the CPUs this process may use.
int ClearThreads(size_t bytes);
// The entry of this position, if the table holds one.
std::optional<HashEntry> HashProbe(Board *b);
// The entry a slot holds, whatever position it belongs to, and the other
// way round.
HashEntry ReadSlot(const HashSlot &slot);
void WriteSlot(HashSlot &slot, const HashEntry &e);
// Stores a result. `type` is HASH_EXACT, HASH_LOWER or HASH_UPPER; a
// non-zero `threat` stores HASH_THREAT instead. `guard` > 0 keeps deeper
// or fresher entries; 0 or less always overwrites.
void HashUpdate(Board *b, int score, MOVE move, int depth, int type, int threat, int guard);
// How full the tables are, in thousandths: the share of the first slots
// (up to 500 of each table) that hold a position.
int HashFull();
// Ages every entry of both tables (once per search of the root driver).
void ExpireHash();

// Starts loading the position's slot, so that a probe a little later does
// not wait for memory.
inline void HashPrefetch(const Board *b) {
  if (NHash == 0) return;
  const HashSlot *table = b->side == WHITE ? TableW : TableB;
  __builtin_prefetch(&table[b->key % static_cast<uint64_t>(NHash)]);
}
