// A learnt evaluation: a small network over the men on the board, kept up
// to date move by move. Each side has an accumulator (the hidden layer
// before its activation) seen from its own side of the board; a move adds
// and subtracts a few weight rows instead of summing all men again.
//
// Inputs: 768 features per perspective, (colour, piece, square). Seen from
// a side, "own" men come first, and Black sees the board flipped top to
// bottom: feature = colour * 384 + (piece - 1) * 64 + square, where colour
// is 0 for the perspective's own men, piece is the engine's code (1 pawn,
// 2 rook, 3 knight, 4 bishop, 5 queen, 6 king) and square is the engine's
// numbering (a8 = 0 .. h1 = 63), XOR 56 for Black.
//
// Integer arithmetic throughout, with wrap-around int16 accumulators so
// that an incremental update and a full refresh give the same bits. The
// file format is described in docs/network-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "caldrix.h"

// ---------------------------------------------------------------- constants

constexpr int NNUE_INPUTS = 768;
constexpr int NNUE_MAX_HIDDEN = 512;
// The hidden size is a multiple of this (one AVX2 register of int16).
constexpr int NNUE_HIDDEN_STEP = 16;

// Quantisation: the first layer's floats times QA, the output weights
// times QB, the output bias times QA * QB. The output's int32 sum wraps
// alike in both code paths; trained weights stay far below the wrap.
constexpr int NNUE_QA = 255;
constexpr int NNUE_QB = 64;

// The activation of the hidden layer: clipped ReLU, min(max(x, 0), 1), or
// its square.
constexpr int NNUE_CRELU = 0;
constexpr int NNUE_SCRELU = 1;

// The squared activation multiplies an activated unit by its output weight
// in int16 before the second multiplication: the weight must stay within
// this bound (QA * 127 < 32768).
constexpr int NNUE_SCRELU_MAX_WEIGHT = 127;

constexpr uint32_t NNUE_FORMAT_VERSION = 1;
inline constexpr char NNUE_MAGIC[8] = {'C', 'L', 'D', 'X', 'N', 'N', 'U', 'E'};
constexpr size_t NNUE_HEADER_BYTES = 48;
// The output is multiplied by the scale to give centipawns.
constexpr int NNUE_MAX_SCALE = 10000;
// The most a network's score may say, in centipawns, whatever its weights:
// with the bonus of a won ending (WON_GAME_SCORE) added it stays below the
// table wins a user is shown (20000 less the plies) and far below the mates.
constexpr int NNUE_MAX_EVAL = 9000;

// Which code computes the hidden layer and the output.
constexpr int NNUE_PORTABLE = 0;
constexpr int NNUE_AVX2 = 1;

// ---------------------------------------------------------------- records

// A quantised network. Arrays have room for the widest network; only the
// first `hidden` entries of each row are used.
struct NnueNetwork {
  int hidden;
  int activation;  // NNUE_CRELU or NNUE_SCRELU
  int scale;       // centipawns per unit of output
  alignas(32) int16_t ftWeights[NNUE_INPUTS][NNUE_MAX_HIDDEN];
  alignas(32) int16_t ftBias[NNUE_MAX_HIDDEN];
  // The side to move's half first, then the other side's.
  alignas(32) int16_t outWeights[2][NNUE_MAX_HIDDEN];
  int32_t outBias;
};

// The hidden layer before activation, from each side's point of view
// ([WHITE], [BLACK]). A search thread keeps one per ply: the child's is
// the parent's with the move's change applied.
struct NnueAccumulator {
  alignas(32) int16_t v[2][NNUE_MAX_HIDDEN];
};

// A man on a square, as the engine codes it (signed piece, square).
struct NnueMan {
  int8_t code;
  int8_t square;
};

// What a move changes among the men: at most two leave their squares and
// two arrive (castling; a capture with promotion takes two and brings one).
// A null move changes nothing.
struct NnueChange {
  int removed;
  int added;
  NnueMan remove[2];
  NnueMan add[2];
};

// ---------------------------------------------------------------- functions

// The code the processor runs best: NNUE_AVX2 when it has AVX2.
int NnueBestPath();

// The feature of man `code` on `square` seen from `perspective`.
int NnueFeature(int perspective, int code, int square);

// Both perspectives from the men of b.
void NnueRefresh(const NnueNetwork &net, const Board &b, NnueAccumulator *acc, int path);
// Computes, from the board before move m (generated for b's side to move),
// the men m removes and adds.
NnueChange NnueMoveChange(const Board &b, MOVE m);
// to = from with the change applied; `to` may be `from`.
void NnueApply(const NnueNetwork &net, const NnueAccumulator &from, const NnueChange &c,
               NnueAccumulator *to, int path);
// The evaluation in centipawns for `side` (the side to move).
int NnueEvaluate(const NnueNetwork &net, const NnueAccumulator &acc, int side, int path);

// The file: the network as bytes, and the reverse. NnueParse refuses
// anything but a whole, undamaged file of an architecture this code runs,
// says why in `error`, and then leaves *net as it was.
std::vector<uint8_t> NnueSerialize(const NnueNetwork &net);
bool NnueParse(const uint8_t *data, size_t size, NnueNetwork *net, std::string *error);
// Reads a file (error messages start with its name); *net changes only on
// success.
bool NnueLoadFile(const char *path, NnueNetwork *net, std::string *error);
// Writes a file through a temporary file in the same directory, renamed
// over it when everything was written: a failure leaves the old file.
bool NnueWriteFile(const char *path, const NnueNetwork &net, std::string *error);
// FNV-1a, 64 bits: the payload's checksum.
uint64_t NnueChecksum(const uint8_t *data, size_t size);
