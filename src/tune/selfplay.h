// Self-play games for the tuner: the engine plays itself at a fixed number
// of nodes per move from varied openings, and writes each quiet position of
// each game with the game's result and its own search's score. Games are
// shared among worker processes; each game depends only on the seed and its
// number, so the file is the same whatever the number of processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int SELFPLAY_GAMES = 100;
constexpr int SELFPLAY_NODES = 5000;      // nodes per move
constexpr int SELFPLAY_PROCESSES = 2;     // worker processes
constexpr int SELFPLAY_MAX_PROCESSES = 64;
// Random legal moves at the start of each game: from the start position, or
// after an opening of the openings file.
constexpr int SELFPLAY_RANDOM_PLIES = 8;
constexpr int SELFPLAY_RANDOM_AFTER_OPENING = 2;
// A score this large (centipawns, White's view) held with the same sign for
// this many plies in a row decides the game.
constexpr int SELFPLAY_DECIDED_SCORE = 1000;
constexpr int SELFPLAY_DECIDED_PLIES = 8;
constexpr int SELFPLAY_MAX_PLIES = 400;   // a longer game is a draw

// How a game ended.
enum SelfPlayEnd {
  SELFPLAY_MATE, SELFPLAY_DRAWN, SELFPLAY_TABLEBASE, SELFPLAY_SCORE, SELFPLAY_LENGTH,
  SELFPLAY_ENDS
};

// ---------------------------------------------------------------- records

struct SelfPlaySettings {
  char out[NAME_SIZE];       // the labelled positions written; empty: no self-play
  char openings[NAME_SIZE];  // EPD or FEN lines to start from; empty: the start position
  int games;
  int nodes;
  int64_t seed;
  int processes;
  int random_plies;          // -1: SELFPLAY_RANDOM_PLIES, or ..._AFTER_OPENING with openings
};

// One game as played.
struct SelfPlayGame {
  int result;       // half points for White: 0, 1 or 2
  int plies;        // plies played after the opening
  int end;          // SelfPlayEnd
  std::string text; // its labelled positions, a line each
};

// ---------------------------------------------------------------- globals

extern SelfPlaySettings SelfPlayArgs;  // filled by the command line

// ---------------------------------------------------------------- functions

// Plays game `index` of a run with the personality in force. `openings` are
// FEN texts (may be empty).
SelfPlayGame PlaySelfPlayGame(const SelfPlaySettings &settings,
                              const std::vector<std::string> &openings, int index);
// The whole run: the games, played by the worker processes, written in game
// order to the output file (through a temporary file). 1 on success.
int RunSelfPlay(const SelfPlaySettings &settings);
