// Searching with several threads over the one pair of transposition tables.
// The main thread runs the root driver as with one thread; each helper
// thread searches its own copy of the root position with its own worker
// (ordering tables, statistics, evaluation cache), staggered in
// depth, and leaves what it finds in the shared tables. Helpers never print,
// never read input and never touch the clock: they stop when the main
// thread says so.
//
// This unit is what the search asks of the threads while it runs (who am I,
// must I stop, how many nodes so far); the pool that starts and stops the
// helpers sits above the root driver, in search/pool.
#pragma once

#include <cstdint>
#include <string>

#include "caldrix.h"

// ---------------------------------------------------------------- globals

// Searching threads, the main thread included: 1 searches as the engine
// always has.
extern int Threads;

// ---------------------------------------------------------------- functions

// The CPUs this process may run on (its affinity set), at least 1.
int UsableCpus();
// The most threads a front end may ask for: twice UsableCpus().
int MaxThreads();
// Sets Threads, clamped to 1..MaxThreads(); the helpers are started or
// ended at the next search. Answers "" when n was taken as it is, else a
// note that says what it became and why, for the front end to pass on.
std::string SetThreads(int n);
struct Worker;

// A helper between two moves of a node: publishes its node count and
// answers whether the main thread has said stop.
bool HelperMustStop(const Worker &w);
// Nodes of the running (or last) search over all threads.
uint64_t SearchNodes();

// The pool's side. Main thread, while no helper runs: one node count for
// each of `helpers` helpers.
void KeepHelperCounts(int helpers);
// A new helper thread, before it searches: w is helper `number` (from 1),
// and this thread counts its table probes into w.
void BecomeHelper(Worker &w, int number);
// Main thread: a search begins, the helpers' counts start from 0 and the
// stop word is cleared.
void OpenHelperSearch();
// Main thread: tells the helpers to stop.
void SayStop();
// A helper: publishes its node count.
void PublishNodes(const Worker &w);
