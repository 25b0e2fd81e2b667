// Draw detection for the search and the end-of-game checks after a move.
#include "search/draw.h"

#include <cstring>

#include "board/bits.h"
#include "board/board.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/perft.h"
#include "search/root.h"
#include "search/worker.h"

// ---------------------------------------------------------------- constants

namespace {

constexpr int FIFTY_MOVE_PLIES = 100;
constexpr int LONE_MINOR = 3;      // most material points of a side that cannot mate
constexpr int REPETITIONS = 3;
constexpr BITBOARD LIGHT_SQUARES = 0xAA55AA55AA55AA55ULL;  // a8, h1 and their colour

}  // namespace

// ---------------------------------------------------------------- helpers

namespace {

// `after` is the position right after m was played. Captures, castling,
// en passant and pawn moves can never be undone by later moves. A promotion
// is a pawn move although a piece stands on its square afterwards: counting
// the moves before it claimed fifty-move draws that front ends refuse.
bool Irreversible(const Board &after, MOVE m, const UNDO &u) {
  if (u.captured != 0 || IsCastle(m) || IsEnPassant(m) || MovePromote(m) != 0) return true;
  const int piece = after.Squares[MoveTo(m)];
  return piece == PAWN || piece == -PAWN;
}

bool LackOfForce(const Board *B) {
  return B->WhiteMaterial <= LONE_MINOR && B->BlackMaterial <= LONE_MINOR &&
         (B->WhitePawns | B->BlackPawns) == 0;
}

// No sequence of moves can mate: bare kings, one knight or bishop in all,
// or bishops only, every one of them on squares of one colour.
bool MateImpossible(const Board *B) {
  const BITBOARD heavy = B->WhitePawns | B->BlackPawns | B->WhiteRooks | B->BlackRooks |
                         B->WhiteQueens | B->BlackQueens;
  if (heavy) return false;
  const BITBOARD knights = B->WhiteKnights | B->BlackKnights;
  const BITBOARD bishops = B->WhiteBishops | B->BlackBishops;
  if (Count(knights | bishops) <= 1) return true;
  return knights == 0 && ((bishops & LIGHT_SQUARES) == 0 || (bishops & ~LIGHT_SQUARES) == 0);
}

uint64_t KeyOf(Board T) {
  GenerateHashKey(&T);
  return T.key;
}

}  // namespace

// ---------------------------------------------------------------- search

int GetRepeatedPositions(uint64_t *prev) {
  memset(prev, 0, MAX_REPEAT * sizeof *prev);
  Board T = Current_Board;

  // Length of the reversible stretch that leads to the root.
  int k = 0;
  if (mvno > 0) {
    k = 1;
    for (int i = mvno - 1; i >= 0; i--) {
      if (Irreversible(T, MoveHistory[i], UndoHistory[i])) break;
      UndoRecordedMove(&T, MoveHistory[i], UndoHistory[i]);
      if (i > 0) k++;
    }
  }

  // Keys, root last: Prev[k] is the root, Prev[k - j] the position j plies back.
  T = Current_Board;
  for (int j = 0; j <= k; j++) {
    prev[k - j] = KeyOf(T);
    if (j == mvno) break;
    const int i = mvno - 1 - j;
    if (Irreversible(T, MoveHistory[i], UndoHistory[i])) break;
    UndoRecordedMove(&T, MoveHistory[i], UndoHistory[i]);
  }
  return k;
}

int RepeatedPosition(Worker &w, Board *B, int ply, int fifty) {
  // Beyond the history a position is neither recorded nor tested.
  const int i = w.Root.InitFifty + ply;
  if (i < 0 || i >= MAX_REPEAT) return 0;
  w.Prev[i] = B->key;
  if (fifty <= 3) return 0;

  // One earlier occurrence with the same side to move is enough in a search.
  for (int j = i - 4; j >= i - fifty && j >= 0; j -= 2) {
    if (w.Prev[j] == B->key) return 1;
  }
  return 0;
}

int IsDrawn(Worker &w, Board *B, int ply, int fifty, int checkrep) {
  if (fifty == FIFTY_MOVE_PLIES) return 1;
  if (LackOfForce(B)) return 1;
  if (checkrep) return RepeatedPosition(w, B, ply, fifty);
  return 0;
}

// ---------------------------------------------------------------- game

int EndOfGame(bool *check, bool mateImpossible) {
  Board T = Current_Board;
  const uint64_t key = KeyOf(T);
  const int tag = T.castle + (T.side == WHITE ? 16 : 0);

  // No legal move: mate or stalemate.
  const int checker = InCheck(&T, T.side);
  *check = checker != 0;
  if (CountMoves(&T, 1, 1) == 0) return checker ? END_CHECKMATE : END_STALEMATE;

  // A front end takes the claim as a result and scores it as a loss when a
  // mate could still happen; the console user only hears it may be claimed.
  if (LackOfForce(&T) && (!mateImpossible || MateImpossible(&T))) return END_MATERIAL;

  // Back through the reversible stretch: threefold repetition, fifty moves.
  int repeats = 0;
  int moves = 0;
  for (int i = mvno - 1; i >= 0; i--) {
    if (Irreversible(T, MoveHistory[i], UndoHistory[i])) return 0;
    if (KeyOf(T) == key && T.castle + (T.side == WHITE ? 16 : 0) == tag) {
      if (++repeats == REPETITIONS) return END_REPETITION;
    }
    if (++moves == FIFTY_MOVE_PLIES) return END_FIFTY;
    UndoRecordedMove(&T, MoveHistory[i], UndoHistory[i]);
  }
  return 0;
}

int GameEnded(bool mateImpossible) {
  bool check = false;
  return EndOfGame(&check, mateImpossible);
}
