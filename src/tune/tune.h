// Learning a personality from games: positions taken from a PGN file, each
// labelled with its game's result, and the evaluation weights of the
// personality fitted so that a logistic curve of the engine's own
// evaluation predicts those results as well as it can.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <vector>

#include "caldrix.h"
#include "pers/pers.h"
#include "pers/weights.h"

// ---------------------------------------------------------------- constants

constexpr int TUNE_SKIP_PLIES = 16;        // opening plies of each game left out
constexpr int TUNE_POSITIONS = 1000000;    // positions kept, sampled from all usable ones
constexpr int TUNE_PASSES = 20;            // passes over the weights at most
// A run writes files of its own unless told otherwise: never the shipped
// personality (run/tuned.per and run/tuned.wts) or the one in force.
inline constexpr char TUNE_OUT_FILE[] = "tune-out.per";
inline constexpr char TUNE_WEIGHTS_FILE[] = "tune-out.wts";

// Result labels of a position, in half points for White.
constexpr uint8_t TUNE_BLACK_WINS = 0, TUNE_DRAW = 1, TUNE_WHITE_WINS = 2;

// How the weights are fitted: one weight at a time, or all at once by
// mini-batch gradient descent on the evaluation's linear form. Unnamed, a
// run takes the method that can move the weights the personality scores
// with: Adam for the tapered weights (person.use_phase), descent otherwise.
constexpr int TUNE_UNNAMED = -1, TUNE_DESCENT = 0, TUNE_ADAM = 1;
constexpr int TUNE_LAMBDA = 50;   // percent of a labelled position's label from its game's result
constexpr int TUNE_BATCH = 16384; // positions per gradient step

// ---------------------------------------------------------------- records

// A tuning run as the command line asks for it; an empty pgn asks for none.
struct TuneSettings {
  char pgn[NAME_SIZE];
  char out[NAME_SIZE];
  int passes;
  int positions;
  int skip;
  int terms;  // also the positional weights (person.w_*) and the heavy pieces' mobility
  int method;  // TUNE_UNNAMED, TUNE_DESCENT or TUNE_ADAM
  int lambda;  // TUNE_LAMBDA: the rest of the label is the search's score, as a probability
  int batch;   // TUNE_BATCH
  // With person.use_phase the Adam method fits the tapered weights and
  // writes them here; the personality written names this file.
  char weights[NAME_SIZE];
};

// A position in 32 bytes: the occupied squares, then one nibble per man in
// square order (its piece code + 6, the first man in the low nibble of
// men[0]), the en-passant square, side (bit 0) and castling rights (bits 1-4),
// and the result label of its game.
struct PackedPosition {
  BITBOARD occupied;
  uint8_t men[16];
  int8_t ep;
  uint8_t side_castle;
  uint8_t result;
  uint8_t unused[5];
};

// What reading the games found.
struct TuneCounts {
  int games = 0;            // games read with at least one move
  int bad_games = 0;        // games the reader refused (illegal move, bad comment)
  int64_t opening = 0;      // positions left out as opening plies
  int64_t in_check = 0;     // positions left out with the side to move in check
  int64_t noisy = 0;        // positions whose quiescence search wins material
  int64_t usable = 0;       // quiet positions found, before sampling
  int64_t taken = 0;        // positions kept
};

// ---------------------------------------------------------------- globals

extern TuneSettings TuneArgs;                       // filled by the command line
extern volatile std::sig_atomic_t TuneInterrupted;  // set by SIGINT during a run

// ---------------------------------------------------------------- functions

// The weights a tuning run adjusts, as keywords of phunk_list, ending in null.
extern const char *const TUNED_PARAMS[];
// With the terms switch also these rows of phunk_extra, and every
// person.w_* row.
extern const char *const TUNED_EXTRA_PARAMS[];

// The rows of TUNED_PARAMS in their order, then with `terms` the rows of
// phunk_extra that TUNED_EXTRA_PARAMS names and every person.w_* row.
std::vector<const PersonalityParam *> TunedRows(bool terms);

// False when the position holds more than 32 men.
bool PackPosition(const Board *b, uint8_t result, PackedPosition *p);
// Rebuilds every field the evaluation reads; the hash key is left 0.
void UnpackPosition(const PackedPosition &p, Board *b);
// Not in check, and the quiescence search finds nothing better than the
// static score (run at full skill without the transposition table).
bool QuietForTuning(Board *b);
// splitmix64: the tools' seeded generator (never the clock).
uint64_t TuneRandom(uint64_t *state);
// Predicted score for White of a White's-view evaluation, scaled by k.
double TunePredict(double k, double score);
// Reads the games of a PGN file and keeps up to `limit` quiet positions,
// sampled evenly from all of them. False when the file cannot be opened.
bool ReadTunePositions(const char *pgn, int skip, int limit, std::vector<PackedPosition> &out,
                       TuneCounts *counts);
// Seconds since `since`, for the runs' progress lines.
double Seconds(std::chrono::steady_clock::time_point since);
// The reading report of a run: what was read in `seconds`, what was left
// out and what was kept. `labelled` for a file of labelled positions, which
// has no opening plies to leave out.
void ReportTuneCounts(const TuneCounts &c, bool labelled, double seconds);
// Mean squared difference between each result and the logistic curve of
// the current personality's evaluation, scaled by k.
double TuneError(const std::vector<PackedPosition> &positions, double k);
// The scale k that makes TuneError smallest for the current personality.
double FitScale(const std::vector<PackedPosition> &positions);
// The whole run with coordinate descent, one weight at a time: read, fit,
// tune, write. The personality in force is the starting point and is left
// as it was. 1 when the file was written.
int RunDescentTuner(const TuneSettings &settings);

// What a tuning run changes and puts back when it ends: the personality, the
// skill (the positional weights score at full skill only) and the interrupt
// handler (the first interrupt lets the run write what it has).
struct TuneSession {
  Personality start;
  int skill;
  void (*previous)(int);
  PhaseWeights phase_weights;  // the weights file named, and its weights
  char phase_file[NAME_SIZE];
};
TuneSession BeginTuning();
// Writes the weights now in `person` to s.out when `write` (saying whether
// that worked), then restores what BeginTuning changed; 1 when written.
int EndTuning(const TuneSession &t, const TuneSettings &s, bool write);
