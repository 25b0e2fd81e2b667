// The search's node-count signature: a fixed set of positions searched by
// the root driver to fixed depths under fixed settings, so that the node
// total depends on the code alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// ---------------------------------------------------------------- constants

constexpr int BENCH_HASH = 14;  // transposition tables of 2^14 kB together

// ---------------------------------------------------------------- records

struct BenchPosition {
  const char *fen;
  int depth;  // plies
};

struct BenchRun {
  uint64_t nodes;  // full-width plus quiescence nodes over every position
  double seconds;  // wall-clock time of the searches alone
  double cpu;      // processor time of the searches alone
};

// ---------------------------------------------------------------- globals

extern const BenchPosition BENCH_POSITIONS[];
extern const int BENCH_COUNT;

// ---------------------------------------------------------------- functions

// The engine in its bench state: the built-in personality (with `shipped`,
// the shipped one compiled in, LoadShippedPersonality) and the tables built
// from it (with the hash numbers of an unseeded generator, as at start-up),
// an empty pawn cache, full skill, no book, no tablebases, no thinking
// output, and tables of BENCH_HASH. Reads no file and no environment.
void SetupBench(bool shipped = false);

// Searches every bench position with Comp from fresh tables, killers and
// history, starting without a quiet-move record. With `report` set, prints
// one line per position to stdout.
BenchRun RunBench(bool report);

// `caldrix bench`: a run with the shipped personality, its per-position
// lines and "Bench shipped: N nodes M nps", then the same with the built-in
// personality, and last the line "Bench: N nodes M nps".
int BenchCommand();
// `bench` inside a session (UCI): the same runs and lines as BenchCommand,
// with the session's settings put back afterwards: the personality and its
// weights, the search parameters, skill, book, tablebases, threads, lines,
// strength limit, variant and the protocol flags, and the hash tables at the
// size they had (the megabytes the Hash option gave them, else Params.hash);
// their contents are gone. The game is the caller's to keep. Returns a
// message when the old hash size could not be had again, else "".
std::string BenchInSession();
