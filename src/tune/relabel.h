// Relabelling the positions of master games with the engine's own search:
// the quiet positions of a PGN file (sampled as the tuner samples them),
// each with its game's result and the score of a search at a fixed number
// of nodes, written to a training file.
#pragma once

#include <string>

// ---------------------------------------------------------------- constants

constexpr int RELABEL_POSITIONS = 100000;
constexpr int RELABEL_NODES = 5000;
// Hash tables of 2^n kB: a search of a few thousand nodes fills little, and
// the tables are cleared before each position.
constexpr int RELABEL_HASH = 10;

// ---------------------------------------------------------------- records

struct RelabelSettings {
  std::string pgn;
  std::string out;
  int positions = RELABEL_POSITIONS;  // kept at most, sampled from all quiet ones
  int nodes = RELABEL_NODES;          // per search
};

// ---------------------------------------------------------------- functions

// The whole run with the personality in force at full skill, printing a
// progress line; the settings and the game are put back afterwards. Each
// search starts from empty tables, so the file depends only on the games
// and the settings. 1 when the file was written.
int RunRelabel(const RelabelSettings &settings);
