// The helper threads' pool: it sleeps between searches, gives each helper a
// copy of the main thread's root when a search starts and waits for them
// when it ends. See search/threads.h for the threads' share of the search.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- functions

// Main thread, once the root driver has set up MainWorker's search: the
// helpers copy its start and search.
void StartHelpers(int incheck);
// Main thread: tells the helpers to stop and waits until every one has.
void StopHelpers();
// Ends the helper threads (at exit, or when Threads changes).
void EndThreads();
