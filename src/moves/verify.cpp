// Recomputation of what moves keep incrementally, and the replay of the game
// record that explains the game position.
#include "moves/verify.h"

#include <cstdio>
#include <cstdlib>

#include "board/bits.h"
#include "board/board.h"
#include "board/tables.h"
#include "moves/moves.h"

namespace {

using namespace moves_internal;

// Shared by Describe and by GameFault's replay message, so each new report overwrites the one
// before. Both write with snprintf, which cuts a longer text to fit.
char Description[200];

// For a fault in a recorded move, slot is its index in MoveHistory; for a fault in the current
// position GameFault passes mvno and NO_MOVE. The move is printed as its raw number.
const char *Describe(const char *what, int slot, MOVE m) {
  snprintf(Description, sizeof Description, "%s (record slot %d, move %d)", what, slot, m);
  return Description;
}

// GenerateHashKey writes into the board it is given, so it runs on a copy and b's kept key stays
// available for comparison.
uint64_t FreshKey(const Board *b) {
  Board fresh = *b;
  GenerateHashKey(&fresh);
  return fresh.key;
}

// The first field, the side to move and the game stage aside, in which a
// and b differ, or nullptr.
const char *Difference(const Board &a, const Board &b) {
  // Member pointers let one loop compare all the bitboards. The table order decides which name is
  // reported when several differ, and a bitboard missing from it would go unchecked.
  static constexpr struct {
    BITBOARD Board::*field;
    const char *name;
  } kSets[] = {
      {&Board::All, "All"},           {&Board::R90, "R90"},
      {&Board::R45, "R45"},           {&Board::L45, "L45"},
      {&Board::BlackPieces, "BlackPieces"}, {&Board::WhitePieces, "WhitePieces"},
      {&Board::BlackPawns, "BlackPawns"},   {&Board::WhitePawns, "WhitePawns"},
      {&Board::BlackRooks, "BlackRooks"},   {&Board::WhiteRooks, "WhiteRooks"},
      {&Board::BlackKnights, "BlackKnights"}, {&Board::WhiteKnights, "WhiteKnights"},
      {&Board::BlackBishops, "BlackBishops"}, {&Board::WhiteBishops, "WhiteBishops"},
      {&Board::BlackQueens, "BlackQueens"}, {&Board::WhiteQueens, "WhiteQueens"},
  };
  for (const auto &s : kSets)
    if (a.*s.field != b.*s.field) return s.name;
  for (int n = 0; n < 64; n++)
    if (a.Squares[n] != b.Squares[n]) return "Squares";
  if (a.WhiteKingSquare != b.WhiteKingSquare) return "WhiteKingSquare";
  if (a.BlackKingSquare != b.BlackKingSquare) return "BlackKingSquare";
  if (a.ep != b.ep) return "ep";
  if (a.castle != b.castle) return "castle";
  if (a.WhiteMaterial != b.WhiteMaterial) return "WhiteMaterial";
  if (a.BlackMaterial != b.BlackMaterial) return "BlackMaterial";
  if (a.key != b.key) return "key";
  return nullptr;
}

bool SameUndo(const UNDO &a, const UNDO &b) {
  return a.ep == b.ep && a.captured == b.captured && a.castle == b.castle && a.R90 == b.R90 &&
         a.R45 == b.R45 && a.L45 == b.L45 && a.key == b.key;
}

// m is legal for the colour of the man on its from square, whichever side
// b has to move.
bool LegalForItsMan(const Board &b, MOVE m) {
  // Has to come before MoveFrom, whose result is used as an index into Squares.
  if (m == NO_MOVE) return false;
  const int man = b.Squares[MoveFrom(m)];
  if (man == 0) return false;
  // IsLegalMove judges for the side to move, which can change without a move, so the record may
  // hold two moves running by one colour. Setting the side on a copy lets both pass.
  Board t = b;
  t.side = man > 0 ? WHITE : BLACK;
  return IsLegalMove(&t, m) != 0;
}

}  // namespace

// ---------------------------------------------------------------- board

const char *IncrementalFault(const Board *b) {
  // Starts all zero, since the sets below are built up with |= from the piece codes alone.
  Board t{};
  int material[2] = {0, 0};
  bool king[2] = {false, false};
  for (int n = 0; n < 64; n++) {
    const int code = b->Squares[n];
    if (code == 0) continue;
    // The absolute code indexes kSet and PieceValue below, so a code out of range must be turned
    // away first.
    if (code < -KING || code > KING) return "Squares";
    const int s = code > 0 ? WHITE : BLACK, type = std::abs(code);
    t.*kSet[s][kColourSet] |= Mask[n];
    // A king goes into its colour's set only: it has no piece set and adds no material.
    if (type == KING) {
      king[s] = true;
    } else {
      t.*kSet[s][type] |= Mask[n];
      material[s] += PieceValue[type];
    }
  }
  // A set-up position may hold a second king of a colour: the kept square
  // follows one of them (the one that moved last), and a colour without a
  // king may keep any square of the board.
  for (int s = 0; s < 2; s++) {
    const int k = b->*kKingSquare[s];
    // The range test comes first, so that Squares is never read with a bad index.
    if (k < 0 || k > 63 || (king[s] && b->Squares[k] != (s == WHITE ? KING : -KING)))
      return s == WHITE ? "WhiteKingSquare" : "BlackKingSquare";
  }
  // set & (set - 1) clears the lowest set bit, for example 12, then 8, then 0, so the loop runs
  // once per man.
  for (BITBOARD set = t.WhitePieces | t.BlackPieces; set; set &= set - 1) {
    const int n = FirstPiece(set);
    t.R90 |= MR90[n];
    t.R45 |= MR45[n];
    t.L45 |= ML45[n];
  }
  t.All = t.WhitePieces | t.BlackPieces;
  // From here the fields that are not recomputed are copied from b, so that Difference cannot
  // report them. What it can still find is a wrong bitboard or material count; ep, castle and key
  // are left to the caller.
  for (int n = 0; n < 64; n++) t.Squares[n] = b->Squares[n];
  t.WhiteKingSquare = b->WhiteKingSquare;
  t.BlackKingSquare = b->BlackKingSquare;
  t.ep = b->ep;
  t.castle = b->castle;
  t.WhiteMaterial = material[WHITE];
  t.BlackMaterial = material[BLACK];
  t.key = b->key;
  return Difference(t, *b);
}

// ---------------------------------------------------------------- game

const char *GameFault() {
  const Board &now = Current_Board;
  if (const char *f = IncrementalFault(&now)) return Describe(f, mvno, NO_MOVE);
  if (now.key != FreshKey(&now)) return Describe("key", mvno, NO_MOVE);
  if (now.side != WHITE && now.side != BLACK) return Describe("side", mvno, NO_MOVE);
  if (now.castle < 0 || now.castle > 15) return Describe("castle", mvno, NO_MOVE);
  if (now.ep < -1 || now.ep > 63) return Describe("ep", mvno, NO_MOVE);
  // Guards the indexing in the replay below and leaves at least one slot for the NO_MOVE that ends
  // the redo line.
  if (mvno < 0 || mvno > MAX_GAME - 1) return Describe("mvno out of the record", mvno, NO_MOVE);

  // The played moves, replayed from the set-up position.
  Board t = RecordStart;
  for (int k = 0; k < mvno; k++) {
    const MOVE m = MoveHistory[k];
    // Tested before the move is played, so the replay never carries an illegal move into the
    // positions after it.
    if (!LegalForItsMan(t, m)) return Describe("recorded move not legal", k, m);
    const UNDO u = DoRecordedMove(&t, m);
    if (!SameUndo(u, UndoHistory[k])) return Describe("recorded UNDO differs from the replay", k, m);
  }
  if (const char *f = Difference(t, now)) {
    // Difference returns string literals, so f never points into the buffer being written.
    snprintf(Description, sizeof Description, "%s differs from the replayed record (%d moves)", f, mvno);
    return Description;
  }

  // The line REDO replays.
  int k = mvno;
  // Goes on from the replayed position. With mvno 10 and two moves to redo, slots 10 and 11 are
  // tested and slot 12 must hold NO_MOVE. The bound is checked before the slot is read.
  for (; k < MAX_GAME && MoveHistory[k] != NO_MOVE; k++) {
    if (!LegalForItsMan(t, MoveHistory[k])) return Describe("move of the redo line not legal", k, MoveHistory[k]);
    DoRecordedMove(&t, MoveHistory[k]);
  }
  if (k == MAX_GAME) return Describe("redo line runs past the record", k, NO_MOVE);
  return nullptr;
}

#ifdef DEBUG
void VerifyGame(const char *where) {
  if (const char *f = GameFault()) {
    fprintf(stderr, "game inconsistent after %s: %s\n", where, f);
    abort();
  }
}

// ---------------------------------------------------------------- moves

uint64_t KeyDrift(const Board *b) { return b->key ^ FreshKey(b); }

// keyDrift is the XOR of kept and fresh key that b is expected to show, 0 when they agree. A board
// whose key was already off, say 6 kept against 5 fresh (drift 3), passes as long as the drift is
// still 3.
void VerifyIncrementalState(const Board *b, uint64_t keyDrift, const char *where) {
  const char *f = IncrementalFault(b);
  // The key is looked at only when the other fields agree, so an earlier fault keeps its own name.
  if (!f && KeyDrift(b) != keyDrift) f = "key";
  if (f) {
    fprintf(stderr, "board inconsistent after %s: %s\n", where, f);
    abort();
  }
}
#endif
