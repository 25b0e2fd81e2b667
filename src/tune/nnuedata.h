// Labelled positions for training the network evaluation, in a compact
// binary file: a 16-byte header (magic CLDXDATA, version, record size, all
// little-endian) and 32-byte records, one a position:
//   0-7   occupied squares (bit n is square n, a8 = 0)
//   8-23  one nibble a man, in square order: its piece code + 6 (the first
//         man in the low nibble of byte 8)
//   24    en-passant square, -1 for none
//   25    side to move (bit 0), castling rights (bits 1-4)
//   26    game result in half points for White: 0, 1 or 2
//   27    0
//   28-29 search score, centipawns for White, int16
//   30-31 0
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "caldrix.h"
#include "tune/tune.h"

// ---------------------------------------------------------------- constants

inline constexpr char TRAINING_MAGIC[8] = {'C', 'L', 'D', 'X', 'D', 'A', 'T', 'A'};
constexpr uint32_t TRAINING_VERSION = 1;
constexpr int TRAINING_HEADER_BYTES = 16;
constexpr int TRAINING_RECORD_BYTES = 32;
constexpr int TRAINING_MAX_SCORE = 32000;  // scores are clamped to +-this

// ---------------------------------------------------------------- records

// A position with its labels.
struct TrainingPosition {
  PackedPosition packed;  // the board and the game result
  int16_t score;          // search score, centipawns for White
};

// What a conversion found.
struct ConvertCounts {
  int64_t lines = 0;
  int64_t written = 0;
  int64_t refused = 0;    // lines that are no labelled position
  int64_t first_refused = 0;  // line number of the first refused line, 0 for none
};

// ---------------------------------------------------------------- functions

// The 16 bytes a training file starts with.
void TrainingFileHeader(uint8_t out[TRAINING_HEADER_BYTES]);
void EncodeTrainingPosition(const TrainingPosition &t, uint8_t out[TRAINING_RECORD_BYTES]);
// False for a record no position can have written (a man code out of range,
// more than 32 men, a result above 2, castling bits beyond 15, a bad
// en-passant square or nonzero spare bytes).
bool DecodeTrainingPosition(const uint8_t in[TRAINING_RECORD_BYTES], TrainingPosition *t);
// Reads "FEN | result | score" (result 1, 0.5 or 0 for White; score in
// centipawns for White) into a position; false for any other line.
bool ParseLabelledLine(const char *line, TrainingPosition *t);
// Converts the self-play text format to the binary one, in input order,
// printing a progress line; the output goes through a temporary file.
bool ConvertSelfPlayText(const char *in, const char *out, ConvertCounts *counts, std::string *error);
// Reads a whole binary file; false with a message naming the file for a
// missing, foreign, truncated or damaged one.
bool ReadTrainingFile(const char *path, std::vector<TrainingPosition> &out, std::string *error);
// Calls `each` for every record of a positions file, in order, reading it
// record by record; false with a message for a missing, foreign, truncated
// or damaged file (or when `each` returns false).
bool ForEachTrainingRecord(const char *path,
                           const std::function<bool(const TrainingPosition &)> &each,
                           std::string *error);
// Writes a binary file through a temporary file in the same directory.
bool WriteTrainingFile(const char *path, const std::vector<TrainingPosition> &positions,
                       std::string *error);
