// One iteration of the root search, with its aspiration windows, and the
// helpers' run of iterations. The root driver and the helper pool both
// iterate through here.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- functions

struct Worker;

// Searches w.board from the root with the window alpha..beta, depth in plies.
int RootSearch(Worker &w, int alpha, int beta, int depth, int incheck);
// One iteration: the full window at 2 plies (or without windows), else an
// aspiration window around the last score, widened on the side it failed.
int Iterate(Worker &w, int depth, int incheck);
// A helper's iterations over its copy of the root, on the depths its
// number gives it, until the main thread stops it or the depths run out.
void HelperIterations(Worker &w, int incheck);
