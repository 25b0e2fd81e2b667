// The EPD test runner: searches each position of a suite for a fixed time
// and scores how many of the suite's best moves the engine finds.
#pragma once

#include <cstdio>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int EPD_POS_SIZE = 100;   // position text (four fields and a blank), with the zero
constexpr int EPD_BEST_COUNT = 10;  // best moves kept from "bm"
constexpr int EPD_BEST_SIZE = 20;   // one best move, with the zero
constexpr int EPD_ID_SIZE = 112;    // identifier, with the zero
constexpr int EPD_MATE_SHIFT = 4967233;  // engine mate scores to the EPD scale

// ---------------------------------------------------------------- records

typedef char EpdBest[EPD_BEST_COUNT][EPD_BEST_SIZE];

// ---------------------------------------------------------------- functions

// Runs the suite in file at seconds per position. An empty file name asks
// for the suite, a log file and a missed-positions file; seconds 0 asks for
// the time. The game in progress is put back afterwards. false when the
// suite could not be read or an output file not written.
bool RunTestSuite(const char *file, int seconds);
// The same, reading the answers to its questions from `answers`.
bool RunTestSuiteFrom(const char *file, int seconds, FILE *answers);

// Splits one EPD line into its position text (with the blank after the
// fourth field), best moves and identifier, each cut to its field size;
// 1 when the line is a usable test position, else 0.
int ParseEPD(const char *line, char *position, EpdBest best, char *id);

// Prints the list of best moves; 1 when move is one of them.
int CorrectMove(MOVE move, EpdBest best);

// 1 when text names move in Current_Board.
int SameMove(MOVE move, const char *text);

// An engine score on the EPD scale: a mate 5000000 - n becomes 32767 - n; a
// Syzygy table result shows as front ends show it (tb/syzygy.h).
long EpdScore(int score);
