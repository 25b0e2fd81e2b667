// Training games: a file of whole games, each a start position and a chain
// of moves, every position with the engine's search score, and the game's
// result. Four bytes a position after the first (a 16-bit move and a 16-bit
// score), so that a set of hundreds of millions of positions stays a few
// hundred MB, and the games stay whole for a validation split by game.
// docs/training-data.md gives the bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "caldrix.h"
#include "tune/nnuedata.h"

// ---------------------------------------------------------------- constants

inline constexpr char GAMES_MAGIC[8] = {'C', 'L', 'D', 'X', 'G', 'A', 'M', 'E'};
constexpr uint32_t GAMES_VERSION = 1;
constexpr int GAMES_HEADER_BYTES = 16;
constexpr int GAMES_MAX_MOVES = 65535;  // moves a game, after its start position

// ---------------------------------------------------------------- records

// One game as the writer takes it: scores[i] labels the position before
// moves[i]; the last score labels the position after the last move.
struct TrainingGame {
  Board start{};
  std::vector<MOVE> moves;
  std::vector<int16_t> scores;  // moves.size() + 1, centipawns for White
  uint8_t result = 1;           // half points for White: 0, 1 or 2
};

// What packing a file of training positions into games found.
struct PackCounts {
  int64_t positions = 0;
  int64_t games = 0;
  int64_t bytes = 0;  // of the file written
};

// ---------------------------------------------------------------- classes

// Writes a games file through a temporary file beside it: Open, Add each
// game, Close (which renames it into place).
class GameFileWriter {
 public:
  ~GameFileWriter();
  bool Open(const char *path, std::string *error);
  // False (writing nothing) for a game the reader would refuse: a start
  // position the engine cannot play from, an illegal move, a score beyond
  // +-TRAINING_MAX_SCORE, a result above 2, too many moves.
  bool Add(const TrainingGame &game, std::string *error);
  bool Close(std::string *error);
  int64_t games() const { return games_; }

 private:
  FILE *file_ = nullptr;
  std::string path_, temp_;
  int64_t games_ = 0;
  bool failed_ = false;
};

// Reads a games file a position at a time, checking every move against the
// legal moves of its position.
class GameFileReader {
 public:
  ~GameFileReader();
  // `name` words the messages; the stream is read from where it stands (just
  // before the header) and is closed by the reader.
  bool Open(FILE *stream, const std::string &name, std::string *error);
  bool Open(const char *path, std::string *error);
  // The next position and the index of its game in the file (from 0). False
  // at the end of the file (error left empty) or for a damaged file (with a
  // message naming the file and the game).
  bool Next(TrainingPosition *t, int64_t *game, std::string *error);
  // The whole game whose start position is next; false as for Next.
  bool NextGame(TrainingGame *game, std::string *error);

 private:
  bool StartGame(std::string *error);
  bool Damaged(std::string *error, const std::string &why);
  FILE *file_ = nullptr;
  std::string name_;
  Board board_{};
  int64_t game_ = -1;  // index of the game being read
  int left_ = 0;       // positions of that game still to give
  int ply_ = 0;        // positions of it given
  uint8_t result_ = 0;
  MOVE lastMove_ = NO_MOVE;
  bool started_ = false;  // the game's start position is not given yet
};

// ---------------------------------------------------------------- functions

// Whether game `index` of a data set (counted from 0 over its files in
// order) is held out for validation: a hash of the index below `percent`
// of 100, so that every position of a game falls on the same side.
bool HeldOutGame(uint64_t index, int percent);
// Reads training data of either format, appending its positions and each
// one's game (counted on from games_before; a positions file counts each
// position as a game of its own). *games_after is the next game index.
bool ReadTrainingData(const char *path, std::vector<TrainingPosition> &positions,
                      std::vector<uint32_t> &games, uint32_t games_before, uint32_t *games_after,
                      std::string *error);
// Writes a positions file as games: a record that follows its predecessor
// by one legal move (with the same result) continues its game, any other
// starts a game of its own.
bool PackTrainingFile(const char *in, const char *out, PackCounts *counts, std::string *error);
