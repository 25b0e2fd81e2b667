// The staged move picker of the shipped engine's search: moves come one at
// a time, each stage generated only when the ones before it are used up, so
// that a cut-off by the table move or a capture never pays for generating
// and scoring the quiet moves.
//
// The moves are pseudo-legal: the search plays each and drops those that
// leave its king attacked. Illegal castling never comes out.
#pragma once

#include "caldrix.h"
#include "search/stack.h"

// ---------------------------------------------------------------- constants

// The stages, in the order a node not in check goes through them; a node
// in check has the table move and then its evasions; quiescence has the
// table move (a capture or promotion) and then its winning captures.
enum class PickStage {
  TableMove,
  GoodNoisy,  // captures and queen promotions that do not lose material, best victim first
  Killer,     // the two killers of the ply
  Counter,    // the move that refuted the previous move last time
  Quiet,      // the rest of the quiet moves, by their histories
  BadNoisy,   // losing captures and under-promotions
  Evasion,    // every evasion when in check, captures first
  Done,
};

// ---------------------------------------------------------------- records

class MovePicker {
 public:
  // A node of the main search. `ss` is the node's stack entry: its
  // killers, and the moves one and two plies back for the counter move and
  // the continuation histories.
  MovePicker(Board *b, const SearchHistories &h, MOVE tableMove, const StackEntry *ss, int incheck);
  // A node of the quiescence search: in check every evasion, else the
  // captures and queen promotions that do not lose material.
  static MovePicker Quiescence(Board *b, const SearchHistories &h, MOVE tableMove,
                               const StackEntry *ss, int incheck);

  // The next move, NO_MOVE at the end. With skipQuiets the quiet moves not
  // yet given (killers, counter move, the rest) are passed over.
  MOVE next(bool skipQuiets = false);
  // The stage the last move came from.
  PickStage stage() const { return yielded_; }

 private:
  enum class Step {
    Table,
    GenNoisy,
    GoodNoisy,
    Killer1,
    Killer2,
    Counter,
    GenQuiet,
    Quiet,
    BadNoisy,
    GenEvasions,
    Evasions,
    Done
  };

  void generateNoisy();
  void generateQuiet();
  void generateEvasions();
  // The best-scored move from cur_ on, moved to cur_ and returned.
  MOVE selectBest();
  bool taken(MOVE m) const;  // already given by an earlier stage
  int quietScore(MOVE m) const;
  int noisyScore(MOVE m) const;

  Board *b_;
  const SearchHistories &h_;
  const ContinuationTable *cont1_, *cont2_;
  MOVE table_;
  MOVE killer_[2];
  MOVE counter_ = NO_MOVE;
  int incheck_;
  bool quiescence_ = false;
  Step step_;
  PickStage yielded_ = PickStage::Done;
  int count_ = 0, cur_ = 0;
  int nbad_ = 0, badCur_ = 0;
  MOVE moves_[MAX_MOVES];
  int scores_[MAX_MOVES];
  MOVE bad_[MAX_MOVES];
};

// ---------------------------------------------------------------- functions

// Whether m could come out of GenerateMoves in b (flags included): a move
// of the side to move's man that the man can make on this board. Castling
// must also pass IsLegalCastle. A check of a stored move before it is tried.
bool IsPseudoLegal(const Board *b, MOVE m);
// The man's index (PIECE_INDEXES) on a square.
inline int PieceIndex(const Board *b, int square) { return b->Squares[square] + 6; }
// Captures, en passant and promotions: the moves the noisy stages give.
// (A Chess960 castling may land the king on its own rook: not a capture.)
inline bool IsNoisy(const Board *b, MOVE m) {
  return !IsCastle(m) && (b->Squares[MoveTo(m)] != EMPTY || IsEnPassant(m) || MovePromote(m) != 0);
}
