// Searching with several threads over the one pair of transposition tables.
// The main thread runs the root driver as with one thread; each helper
// thread searches its own copy of the root position with its own ordering
// tables, statistics and evaluation caches (all thread_local), staggered in
// depth, and leaves what it finds in the shared tables. Helpers never print,
// never read input and never touch the clock: they stop when the main
// thread says so.
#pragma once

#include <cstdint>

#include "caldrix.h"

// ---------------------------------------------------------------- globals

// Searching threads, the main thread included: 1 searches as the engine
// always has.
extern int Threads;
// 0 in the main thread (or any thread that is no helper), else the helper's
// number from 1.
extern thread_local constinit int HelperThread;

// ---------------------------------------------------------------- functions

// The most threads a front end may ask for: twice the hardware threads.
int MaxThreads();
// Sets Threads, clamped to 1..MaxThreads(); the helpers are started or
// ended at the next search.
void SetThreads(int n);
// Main thread, once the root driver has set up its search of
// Current_Board: the helpers copy the root state and start searching.
void StartHelpers(int incheck);
// Main thread: tells the helpers to stop and waits until every one has.
void StopHelpers();
// A helper between two moves of a node: publishes its node count and
// answers whether the main thread has said stop.
bool HelperMustStop();
// Nodes of the running (or last) search over all threads.
uint64_t SearchNodes();
// Ends the helper threads (at exit, or when Threads changes).
void EndThreads();
