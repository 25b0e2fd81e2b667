// Syzygy endgame tables through Debian's Fathom library: finding and
// checking the table files, the win/draw/loss probe for the search, the
// root probe that keeps the moves holding the table's result, and the
// scores a table result takes on the search's scale.
//
// The library answers only for positions without castling rights. Its WDL
// probe is exact only right after a capture or pawn move (a zero fifty-move
// count): the search probes such positions only. Probe and hit counts are
// the caller's to keep (SearchStats::TBProbes on a call, TBHits on a true
// return), so that each searching thread counts into its own record.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- constants

// Win/draw/loss from the side to move's view. A cursed win is a win that the
// fifty-move rule turns into a draw, a blessed loss the matching loss.
constexpr int SYZYGY_LOSS = -2;
constexpr int SYZYGY_BLESSED_LOSS = -1;
constexpr int SYZYGY_DRAW = 0;
constexpr int SYZYGY_CURSED_WIN = 1;
constexpr int SYZYGY_WIN = 2;

// A table win found at ply p scores SYZYGY_WIN_SCORE - p, a loss the
// negative: below every mate score (beyond +-MATE_BOUND) and above any
// evaluation, so the search prefers a mate it sees, then the nearest table
// win. A score beyond +-SYZYGY_WIN_BOUND, up to +-SYZYGY_WIN_SCORE, is a
// table result; the band is two search depths wide, so that a result carried
// from one ply to another through the transposition table stays inside it.
constexpr int SYZYGY_WIN_SCORE = MATE_BOUND - 1000;
constexpr int SYZYGY_WIN_BOUND = SYZYGY_WIN_SCORE - 2 * MAX_PLY;
// What a user sees of a table win found at ply p: SYZYGY_SHOWN_WIN - p
// centipawns, 200 pawns less the plies, the band GUIs read as a table win;
// a loss the negative. Beyond any evaluation shown, far below the mates.
constexpr int SYZYGY_SHOWN_WIN = 20000;
// A cursed win or blessed loss, counted as a draw under the fifty-move rule,
// keeps its sign so that the search still prefers the better side of it.
constexpr int SYZYGY_CURSED_SCORE = 1;

// ---------------------------------------------------------------- globals

// Most men (kings included) of a usable table found by InitSyzygy; 0 none.
extern int SyzygyLargest;

// Where a message about a table goes (a missing or damaged file, a table
// that fails when read): one line without its line end. Prints it with a
// newline unless a front end installs its own form (an info string, a
// comment line).
extern void (*SyzygyMessage)(const char *line);

// The settings (UCI SyzygyPath, SyzygyProbeDepth, Syzygy50MoveRule,
// SyzygyProbeLimit; XBoard "egtpath syzygy"; the SYZYGY key and switch).
// The built-in path is empty: no tables unless one is named.
extern char SyzygyPath[NAME_SIZE];
// The search probes a position of the largest probed size only at this
// remaining depth (plies) or more, a smaller one at any depth.
extern int SyzygyProbeDepth;
extern int SyzygyRule50;      // the fifty-move rule counts (cursed wins draw)
extern int SyzygyProbeLimit;  // the search probes positions of at most this many men

// ---------------------------------------------------------------- functions

// Finds the tables in `path` (directories separated by ':'), checks each
// file's size, magic and headers and hands the good ones to the library;
// replaces whatever was loaded before. The rest of a file is checked before
// the first probe that can reach it. A damaged file, or a WDL file whose
// DTZ partner is missing, is reported once; a table with a damaged WDL
// file is never probed, nor is one whose probes lead the library to a file
// damaged inside (a capture or promotion into it). Returns SyzygyLargest.
// An empty path unloads the tables. Only while no search runs: the probes
// read the table list unlocked.
int InitSyzygy(const char *path);
void FreeSyzygy();
// InitSyzygy(SyzygyPath), then tells through SyzygyMessage how many men the
// largest table found has (nothing for an empty path that loaded nothing).
void LoadSyzygyPath();

// The position's table result from the side to move's view (SYZYGY_LOSS ..
// SYZYGY_WIN) as if its fifty-move count were zero; false when b has
// castling rights, more men than SyzygyLargest or no usable table. A table
// that fails when read is reported once and not probed again.
bool ProbeSyzygyWDL(const Board *b, int *wdl);

// The position's table result and distance to zeroing: *dtz is the number
// of plies to the next capture or pawn move (or mate) with best play, plus
// for a win, minus for a loss, 0 for a draw, counted from a fifty-move
// count of `fifty`. false as for ProbeSyzygyWDL, and when the table's DTZ
// file is not there. Meant for the root: it searches the moves.
bool ProbeSyzygyDTZ(const Board *b, int fifty, int *wdl, int *dtz);

// The root moves that keep the table's result: the best-ranked by the DTZ
// tables (by the WDL tables when the DTZ file is missing), in the engine's
// generator order, into `moves` (MAX_MOVES); their number, 0 when the
// position was not probed. `fifty` is the root's fifty-move count,
// `repeated` whether a position has repeated since the last capture or pawn
// move (a win then takes the shortest way to zeroing), `rule50` whether
// the fifty-move rule counts (cursed wins are then draws). *wdl receives the
// root's result.
int SyzygyRootMoves(const Board *b, int fifty, bool repeated, bool rule50, MOVE *moves, int *wdl);

// The search score of table result wdl at ply `ply`; with rule50 a cursed
// win or blessed loss scores as a near draw.
int SyzygyScore(int wdl, int ply, bool rule50);

// Whether a score is a table win or loss (not a mate).
constexpr bool IsSyzygyScore(int score) {
  return (score > SYZYGY_WIN_BOUND && score <= SYZYGY_WIN_SCORE) ||
         (score < -SYZYGY_WIN_BOUND && score >= -SYZYGY_WIN_SCORE);
}

// A table result counts its plies from the root. The transposition table
// keeps it counted from the node that stores it, so that a transposition
// reached at another ply reads its own distance to the table hit; every
// other score passes unchanged.
constexpr int SyzygyScoreToHash(int score, int ply) {
  return !IsSyzygyScore(score) ? score : score > 0 ? score + ply : score - ply;
}
constexpr int SyzygyScoreFromHash(int score, int ply) {
  return !IsSyzygyScore(score) ? score : score > 0 ? score - ply : score + ply;
}

// The score a front end shows for a search score: a table result in the
// SYZYGY_SHOWN_WIN band, anything else unchanged.
constexpr int SyzygyShownScore(int score) {
  if (!IsSyzygyScore(score)) return score;
  const int shown = SYZYGY_SHOWN_WIN - (SYZYGY_WIN_SCORE - (score > 0 ? score : -score));
  return score > 0 ? shown : -shown;
}
