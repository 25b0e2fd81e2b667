// Self-play games for the tuner and the network trainer: the engine plays
// itself at a fixed number of nodes per move from varied openings, and
// writes each quiet position of each game with the game's result and its
// own search's score, as text lines or as the binary training records.
// Games are shared among worker processes; each game depends only on the
// seed and its number, so the file is the same whatever the number of
// processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "caldrix.h"
#include "tune/nnuedata.h"

// ---------------------------------------------------------------- constants

constexpr int SELFPLAY_GAMES = 100;
constexpr int SELFPLAY_NODES = 5000;      // nodes per move
constexpr int SELFPLAY_PROCESSES = 2;     // worker processes
constexpr int SELFPLAY_MAX_PROCESSES = 64;
// Random legal moves at the start of each game: from the start position, or
// after an opening of the openings file.
constexpr int SELFPLAY_RANDOM_PLIES = 8;
constexpr int SELFPLAY_RANDOM_AFTER_OPENING = 2;
// From a PGN file: the position after ply 6 to 20 (drawn) of a game drawn
// from the file, then 0 to 4 random legal plies (randomplies sets the most).
constexpr int SELFPLAY_PGN_FIRST_PLY = 6;
constexpr int SELFPLAY_PGN_LAST_PLY = 20;
constexpr int SELFPLAY_PGN_RANDOM_PLIES = 4;
// An opening whose first search scores beyond this (centipawns, either
// side) is already decided: the game starts from another one.
constexpr int SELFPLAY_OPENING_DECIDED = 400;
// A score this large (centipawns, White's view) held with the same sign for
// this many plies in a row decides the game.
constexpr int SELFPLAY_DECIDED_SCORE = 1000;
constexpr int SELFPLAY_DECIDED_PLIES = 8;
constexpr int SELFPLAY_MAX_PLIES = 400;   // a longer game is a draw
// Hash tables of 2^n kB for each worker: a search of a few thousand nodes
// fills little of them, each game starts by emptying them, and a table
// that fits the cache keeps the searches fast.
constexpr int SELFPLAY_HASH = 10;

// How a game ended.
enum SelfPlayEnd {
  SELFPLAY_MATE, SELFPLAY_DRAWN, SELFPLAY_TABLEBASE, SELFPLAY_SCORE, SELFPLAY_LENGTH,
  SELFPLAY_ENDS
};

// ---------------------------------------------------------------- records

struct SelfPlaySettings {
  char out[NAME_SIZE];       // the labelled positions written; empty: no self-play
  // Where games start: FEN or EPD lines, or a PGN file (named *.pgn, or
  // *.pgn.xz read through xz); empty: the start position.
  char openings[NAME_SIZE];
  int games;
  int nodes;
  int64_t seed;
  int processes;
  // -1: SELFPLAY_RANDOM_PLIES, ..._AFTER_OPENING with FEN openings, or up
  // to ..._PGN_RANDOM_PLIES with a PGN file (which draws a number up to it).
  int random_plies;
};

// The openings read: FEN texts, or the first plies of each game of a PGN
// file (game i's are moves[starts[i]] up to moves[starts[i + 1]]).
struct SelfPlayOpenings {
  std::vector<std::string> fens;
  std::vector<MOVE> moves;
  std::vector<uint32_t> starts;
  int games() const { return starts.empty() ? 0 : static_cast<int>(starts.size()) - 1; }
};

// One game as played.
struct SelfPlayGame {
  int result;       // half points for White: 0, 1 or 2
  int plies;        // plies played after the opening
  int end;          // SelfPlayEnd
  std::string opening;  // FEN of the position the game started from
  std::vector<TrainingPosition> positions;  // its labelled positions, with the result
  std::string text; // the same, a line each: "FEN | result | score"
};

// ---------------------------------------------------------------- globals

extern SelfPlaySettings SelfPlayArgs;  // filled by the command line

// ---------------------------------------------------------------- functions

// Reads the openings file `name` (FEN/EPD lines, or a PGN file when the
// name ends in .pgn or .pgn.xz); false with a message for a file that
// cannot be read or holds no opening.
bool ReadSelfPlayOpenings(const char *name, SelfPlayOpenings *openings, std::string *error);
// Whether a searched position is labelled: the side to move is not in
// check, the search's move neither captures nor promotes, and its score
// (for the side to move) is no mate.
bool QuietForTraining(const Board &b, MOVE best, int score);
// Whether the run writes the binary training records (the file name ends
// in .bin) rather than text lines.
bool SelfPlayWritesBinary(const char *out);
// Plays game `index` of a run with the personality in force.
SelfPlayGame PlaySelfPlayGame(const SelfPlaySettings &settings, const SelfPlayOpenings &openings,
                              int index);
// The whole run: the games, played by the worker processes, written in game
// order to the output file (through a temporary file), with a progress
// line. 1 on success.
int RunSelfPlay(const SelfPlaySettings &settings);
// One training file of the records of `inputs`, in the order given (the
// shards of a generation, merged in shard order), through a temporary file
// renamed when whole; each input is checked record by record first, so a
// damaged or unfinished one stops the merge with a message naming it and
// nothing written. *positions gets the records written.
bool MergeTrainingFiles(const char *out, const std::vector<std::string> &inputs, int64_t *positions,
                        std::string *error);
