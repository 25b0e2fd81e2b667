// Pseudo-legal move generation, making and unmaking moves, castling and the
// game record.
#include "moves/moves.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "board/bits.h"
#include "board/board.h"
#include "board/tables.h"
#include "moves/attacks.h"
#include "moves/checks.h"
#include "moves/lines.h"

// ---------------------------------------------------------------- data

namespace {

using namespace moves_internal;

constexpr int kPromoteOrder[4] = {1, 2, 3, 4};  // queen, rook, knight, bishop

// ---------------------------------------------------------------- writing

// Every move goes through a cursor that stops at the end of the room the
// caller's list has: a set-up position with many promoted pieces could
// otherwise produce more moves than any list holds. Only such absurd
// positions lose their last moves.
struct Out {
  MOVE *p;
  MOVE *end;
  void Put(MOVE m) {
    if (p < end) *p++ = m;
  }
  void PutPromotions(int from, int to, int flags) {
    for (int code : kPromoteOrder) Put(from + 64 * to + 4096 * code + flags);
  }
};

// Moves from one square to every square of a set, by increasing target.
inline void PutTargets(Out &o, int from, BITBOARD targets) {
  while (targets) {
    const int to = FirstPiece(targets);
    targets &= targets - 1;
    o.Put(from + 64 * to);
  }
}

// ---------------------------------------------------------------- pawns

// Pawn sets of one side, computed for all pawns at once. White pawns move
// towards lower square numbers (a right shift), Black ones towards higher.
template <int S>
struct PawnSets {
  static constexpr int kForward = S == WHITE ? -8 : 8;
  static constexpr int kLastRow = S == WHITE ? 0 : 7;
  static constexpr int kStartRow = S == WHITE ? 6 : 1;

  static BITBOARD Ahead(BITBOARD x, int ranks) { return S == WHITE ? x >> (8 * ranks) : x << (8 * ranks); }

  // Targets of pawn captures from the lower file and from the higher file.
  static BITBOARD FromLowerFile(BITBOARD pawns) {
    return S == WHITE ? (pawns & ~FileMask[7]) >> 7 : (pawns & ~FileMask[7]) << 9;
  }
  static BITBOARD FromHigherFile(BITBOARD pawns) {
    return S == WHITE ? (pawns & ~FileMask[0]) >> 9 : (pawns & ~FileMask[0]) << 7;
  }
  static constexpr int kLowerOffset = S == WHITE ? 7 : -9;   // capturing pawn = to + offset
  static constexpr int kHigherOffset = S == WHITE ? 9 : -7;
};

// The en-passant square when a capture onto it is possible for side S: the
// board's ep, on the row a double push passes, empty, with an enemy pawn
// behind it. A position set up from text may hold any ep; playing a capture
// from a wrong one would take a man that is not there.
template <int S>
int ValidEp(const Board *b) {
  const int ep = b->ep;
  if (ep < 0 || ep > 63) return -1;
  if (S == WHITE) return (ep >> 3) == 2 && b->Squares[ep] == 0 && b->Squares[ep + 8] == -PAWN ? ep : -1;
  return (ep >> 3) == 5 && b->Squares[ep] == 0 && b->Squares[ep - 8] == PAWN ? ep : -1;
}

template <int S>
void PawnPromotionPushes(const Board *b, Out &o, bool allCodes) {
  using P = PawnSets<S>;
  BITBOARD targets = P::Ahead(b->*kSet[S][PAWN], 1) & ~b->All & RankMask[P::kLastRow];
  while (targets) {
    const int to = FirstPiece(targets);
    targets &= targets - 1;
    if (allCodes)
      o.PutPromotions(to - P::kForward, to, 0);
    else
      o.Put(to - P::kForward + 64 * to + 4096 * 4);
  }
}

template <int S>
void PawnCaptures(const Board *b, Out &o) {
  using P = PawnSets<S>;
  const BITBOARD pawns = b->*kSet[S][PAWN];
  const BITBOARD lower = P::FromLowerFile(pawns), higher = P::FromHigherFile(pawns);
  BITBOARD targets = (lower | higher) & b->*kSet[S ^ 1][kColourSet];
  const int ep = ValidEp<S>(b);
  if (ep >= 0) targets |= Mask[ep] & (lower | higher);
  while (targets) {
    const int to = FirstPiece(targets);
    targets &= targets - 1;
    const int flags = to == ep ? MOVE_EP : 0;
    const bool promotes = (to >> 3) == P::kLastRow;
    for (int i = 0; i < 2; i++) {
      if (!((i == 0 ? lower : higher) & Mask[to])) continue;
      const int from = to + (i == 0 ? P::kLowerOffset : P::kHigherOffset);
      if (promotes)
        o.PutPromotions(from, to, flags);
      else
        o.Put(from + 64 * to + flags);
    }
  }
}

// Single and double pushes that do not promote, walked as one set of
// targets; only those within `allowed`.
template <int S>
void PawnQuietPushes(const Board *b, Out &o, BITBOARD allowed) {
  using P = PawnSets<S>;
  const BITBOARD pawns = b->*kSet[S][PAWN];
  const BITBOARD empty = ~b->All;
  const BITBOARD single = P::Ahead(pawns, 1) & empty & ~RankMask[P::kLastRow];
  const BITBOARD twice = P::Ahead(pawns & RankMask[P::kStartRow], 2) & empty & P::Ahead(empty, 1);
  BITBOARD targets = (single | twice) & allowed;
  while (targets) {
    const int to = FirstPiece(targets);
    targets &= targets - 1;
    const int from = (pawns & Mask[to - P::kForward]) ? to - P::kForward : to - 2 * P::kForward;
    o.Put(from + 64 * to);
  }
}

// ---------------------------------------------------------------- pieces

// Knight, rook, bishop and queen moves onto `allowed`, piece by piece in that
// order of types.
template <int S>
void PieceMoves(const Board *b, Out &o, BITBOARD allowed) {
  for (BITBOARD set = b->*kSet[S][KNIGHT]; set; set &= set - 1) {
    const int from = FirstPiece(set);
    PutTargets(o, from, KnightMoves[from] & allowed);
  }
  for (BITBOARD set = b->*kSet[S][ROOK]; set; set &= set - 1) {
    const int from = FirstPiece(set);
    PutTargets(o, from, RookAttacks(b, from) & allowed);
  }
  for (BITBOARD set = b->*kSet[S][BISHOP]; set; set &= set - 1) {
    const int from = FirstPiece(set);
    PutTargets(o, from, BishopAttacks(b, from) & allowed);
  }
  for (BITBOARD set = b->*kSet[S][QUEEN]; set; set &= set - 1) {
    const int from = FirstPiece(set);
    PutTargets(o, from, (RookAttacks(b, from) | BishopAttacks(b, from)) & allowed);
  }
}

template <int S>
void KingMovesOnto(const Board *b, Out &o, BITBOARD allowed) {
  const int k = b->*kKingSquare[S];
  // A set-up position may lack this king: its square then names another
  // man or none, and moving that as a king would corrupt the board.
  if (b->Squares[k] != (S == WHITE ? KING : -KING)) return;
  PutTargets(o, k, KingMoves[k] & allowed);
}

// Castling is offered when the right is set, the king and the rook stand on
// their home squares and the squares between them are empty; attacks are
// IsLegalCastle's business.
// Chess960: the king goes to the g- or c-file, the rook beside it; every
// square either passes over or reaches must be empty but for those two.
template <int S>
void Castling960(const Board *b, Out &o) {
  const int sign = S == WHITE ? 1 : -1;
  const int k = b->*kKingSquare[S];
  const int back = S == WHITE ? A1 : A8;
  if (b->Squares[k] != sign * KING || (k & ~7) != back) return;
  for (int wing = 0; wing < 2; wing++) {
    const int right = 2 * S + wing;
    if (!(b->castle & (1 << right))) continue;
    const int r = b->castleRook[right];
    if (b->Squares[r] != sign * ROOK) continue;
    const int kingTo = back + (wing ? 2 : 6), rookTo = back + (wing ? 3 : 5);
    const int lo = std::min(std::min(k, r), std::min(kingTo, rookTo));
    const int hi = std::max(std::max(k, r), std::max(kingTo, rookTo));
    const BITBOARD span = (BITBOARD{2} << hi) - (BITBOARD{1} << lo);
    if (span & b->All & ~(Mask[k] | Mask[r])) continue;
    o.Put(k + 64 * kingTo + MOVE_CASTLE);
  }
}

template <int S>
void Castling(const Board *b, Out &o) {
  if (b->chess960) {
    Castling960<S>(b, o);
    return;
  }
  const int8_t *sq = b->Squares;
  const int sign = S == WHITE ? 1 : -1;
  const int e = S == WHITE ? E1 : E8;
  if (sq[e] != sign * KING) return;
  if ((b->castle & (S == WHITE ? 1 : 4)) && sq[e + 3] == sign * ROOK && sq[e + 1] == 0 && sq[e + 2] == 0)
    o.Put(S == WHITE ? CASTLE_WK : CASTLE_BK);
  if ((b->castle & (S == WHITE ? 2 : 8)) && sq[e - 4] == sign * ROOK && sq[e - 1] == 0 && sq[e - 2] == 0 &&
      sq[e - 3] == 0)
    o.Put(S == WHITE ? CASTLE_WQ : CASTLE_BQ);
}

template <int S>
void AllMoves(const Board *b, Out &o) {
  const BITBOARD notOwn = ~(b->*kSet[S][kColourSet]);
  PawnPromotionPushes<S>(b, o, true);
  PawnCaptures<S>(b, o);
  PawnQuietPushes<S>(b, o, ~BITBOARD{0});
  KingMovesOnto<S>(b, o, notOwn);
  PieceMoves<S>(b, o, notOwn);
  Castling<S>(b, o);
}

template <int S>
void Captures(const Board *b, Out &o) {
  const BITBOARD enemy = b->*kSet[S ^ 1][kColourSet];
  PawnCaptures<S>(b, o);
  KingMovesOnto<S>(b, o, enemy);
  PieceMoves<S>(b, o, enemy);
}

template <int S>
void BlockingMoves(const Board *b, int k, Out &o) {
  if ((k >> 3) == PawnSets<S>::kLastRow) PawnPromotionPushes<S>(b, o, true);
  PawnQuietPushes<S>(b, o, QueenMask[k]);
  PieceMoves<S>(b, o, QueenMask[k] & ~b->All);
}

template <int S>
void Evasions(const Board *b, int checker, Out &o) {
  KingMovesOnto<S>(b, o, ~(b->*kSet[S][kColourSet]));
  Captures<S>(b, o);
  checker = std::abs(checker);
  if (checker != PAWN && checker != KNIGHT && checker != KING) BlockingMoves<S>(b, b->*kKingSquare[S], o);
}

}  // namespace

// ---------------------------------------------------------------- generators

MOVE *GenerateMoves(Board *b, int side, MOVE *list) {
  Out o{list, list + MAX_MOVES};
  side == WHITE ? AllMoves<WHITE>(b, o) : AllMoves<BLACK>(b, o);
  return o.p;
}

// Leaves room for the king steps the check evasions write before the
// captures and for the promotions the quiescence search appends after them.
MOVE *GenerateCaptures(Board *b, int side, MOVE *list) {
  Out o{list, list + MAX_MOVES - 16};
  side == WHITE ? Captures<WHITE>(b, o) : Captures<BLACK>(b, o);
  return o.p;
}

// One move per push, with the bishop's code; the quiescence search appends
// these to its captures.
MOVE *GeneratePromotions(Board *b, int side, MOVE *list) {
  Out o{list, list + 8};
  side == WHITE ? PawnPromotionPushes<WHITE>(b, o, false) : PawnPromotionPushes<BLACK>(b, o, false);
  return o.p;
}

MOVE *GenerateCheckEvasions(Board *b, int side, MOVE *list, int checker) {
  Out o{list, list + MAX_MOVES};
  side == WHITE ? Evasions<WHITE>(b, checker, o) : Evasions<BLACK>(b, checker, o);
  return o.p;
}

MOVE *GenerateBlockingMoves(Board *b, int side, int kingSquare, MOVE *list) {
  Out o{list, list + MAX_MOVES};
  if (kingSquare < 0 || kingSquare > 63) return list;
  side == WHITE ? BlockingMoves<WHITE>(b, kingSquare, o) : BlockingMoves<BLACK>(b, kingSquare, o);
  return o.p;
}

int IsLegalMove(const Board *b, MOVE m) {
  Board copy = *b;
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&copy, copy.side, list);
  for (MOVE *p = list; p < end; p++) {
    if (*p != m) continue;
    if (IsCastle(m) && !IsLegalCastle(&copy, m)) return 0;
    const int mover = copy.side;
    const UNDO u = DoMove(&copy, m);
    const int legal = InCheck(&copy, mover) == 0;
    UndoMove(&copy, m, u);
    return legal;
  }
  return 0;
}

// ---------------------------------------------------------------- game record

int AppendMove(MOVE m) {
  if (mvno < 0 || mvno >= MAX_GAME - 1) return 0;
  MoveHistory[mvno] = m;
  UndoHistory[mvno] = DoMove(&Current_Board, m);
  mvno++;
  MoveHistory[mvno] = NO_MOVE;
  return 1;
}

int AppendMoveRestarting(MOVE m) {
  if (mvno >= MAX_GAME - 1) {
    char now[FEN_SIZE];
    BoardToFEN(&Current_Board, now);
    SetBoard(&Current_Board, now);
  }
  return AppendMove(m);
}

// ---------------------------------------------------------------- castling

// The king walks its path one square at a time; every square it passes or
// reaches must be safe. The b-file square of a queen-side castling is not
// on its path.
int IsLegalCastle(Board *b, MOVE m) {
  const int mover = b->side;
  if (InCheck(b, mover)) return 0;
  const int from = MoveFrom(m), to = MoveTo(m);
  if (b->chess960) {
    // The king may pass over its own rook, so its path is tested for attacks
    // as it stands; the square it reaches is tested after the whole move,
    // which also sees a check the castling rook was shielding.
    const BITBOARD enemy = b->*kSet[mover ^ 1][kColourSet];
    const int step = to > from ? 1 : -1;
    for (int s = from; s != to; s += step) {
      if (s != from && (AttacksTo(b, s) & enemy)) return 0;
    }
    const UNDO u = DoMove(b, m);
    const int attacked = InCheck(b, mover);
    UndoMove(b, m, u);
    return !attacked;
  }
  const int step = to > from ? 1 : -1;
  for (int s = from + step;; s += step) {
    const MOVE walk = from + 64 * s;
    const UNDO u = DoMove(b, walk);
    const int attacked = InCheck(b, mover);
    UndoMove(b, walk, u);
    if (attacked) return 0;
    if (s == to) break;
  }
  return 1;
}

MOVE LegalCastling(Board *b, int queenSide) {
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(b, b->side, list);
  for (MOVE *p = list; p < end; p++) {
    if (IsCastle(*p) && ((MoveTo(*p) & 7) == 2) == (queenSide != 0)) return IsLegalCastle(b, *p) ? *p : NO_MOVE;
  }
  return NO_MOVE;
}

int Check_Castle(Board *b, int type) {
  if (type != 1 && type != 2) return 0;
  if (b->chess960) {
    const MOVE castling = LegalCastling(b, type == 2);
    if (castling == NO_MOVE) return 0;
    if (mvno >= MAX_GAME - 1) {
      printf("Error - Already On Last Move!\n");
      return 0;
    }
    if (b != &Current_Board) {
      DoMove(b, castling);
      return 2;
    }
    AppendMove(castling);
    return 2;
  }
  const int s = b->side;
  const int sign = s == WHITE ? 1 : -1;
  if (!(b->castle & (1 << (type - 1 + 2 * s)))) return 0;
  if (InCheck(b, s)) return 0;

  // King and rook at home, nothing between them.
  const int k = s == WHITE ? E1 : E8;
  const int8_t *sq = b->Squares;
  if (sq[k] != sign * KING || b->*kKingSquare[s] != k) return 0;
  if (type == 1 && (sq[k + 3] != sign * ROOK || sq[k + 1] || sq[k + 2])) return 0;
  if (type == 2 && (sq[k - 4] != sign * ROOK || sq[k - 1] || sq[k - 2] || sq[k - 3])) return 0;

  const int d = type == 1 ? 1 : -1;
  for (int i = 1; i <= 2; i++) {
    const MOVE walk = k + 64 * (k + i * d);
    const UNDO u = DoMove(b, walk);
    const int attacked = InCheck(b, s);
    UndoMove(b, walk, u);
    if (attacked) return 0;
  }

  if (mvno >= MAX_GAME - 1) {
    printf("Error - Already On Last Move!\n");
    return 0;
  }
  const MOVE castling = s == WHITE ? (type == 1 ? CASTLE_WK : CASTLE_WQ) : (type == 1 ? CASTLE_BK : CASTLE_BQ);
  // The record's moves are played on the game position.
  if (b != &Current_Board) {
    DoMove(b, castling);
    return 2;
  }
  AppendMove(castling);
  return 2;
}

// Cheap, likely escapes first (king steps, captures); interpositions only
// against a check along a line. The first legal escape ends the test.
int InCM(Board *b, int checker) {
  const int s = b->side;
  const int k = s == WHITE ? b->WhiteKingSquare : b->BlackKingSquare;
  auto escapes = [&](MOVE m) {
    const UNDO u = DoMove(b, m);
    const bool safe = InCheck(b, s) == 0;
    UndoMove(b, m, u);
    return safe;
  };

  // A set-up position may lack this king: no man on k may step as one.
  const bool king_there = b->Squares[k] == (s == WHITE ? KING : -KING);
  for (BITBOARD steps = king_there ? KingMoves[k] & ~b->All : 0; steps; steps &= steps - 1)
    if (escapes(k + 64 * FirstPiece(steps))) return 0;

  MOVE list[MAX_MOVES];
  for (MOVE *p = list, *end = GenerateCaptures(b, s, list); p < end; p++)
    if (escapes(*p)) return 0;

  checker = std::abs(checker);
  if (checker == PAWN || checker == KNIGHT || checker == KING) return 1;

  for (MOVE *p = list, *end = GenerateBlockingMoves(b, s, k, list); p < end; p++)
    if (escapes(*p)) return 0;
  return 1;
}
