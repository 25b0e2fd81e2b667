// Pseudo-legal move generation, making and unmaking moves, castling and the
// game record.
#include "moves/moves.h"

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/tables.h"
#include "moves/checks.h"
#include "moves/lines.h"

// ---------------------------------------------------------------- data

MOVE MoveHistory[MAX_GAME];
UNDO UndoHistory[MAX_GAME];
int mvno = 0;

namespace {

// An empty record until the first SetBoard.
const bool kRecordCleared = [] {
  for (MOVE &m : MoveHistory) m = NO_MOVE;
  return true;
}();

// The colour set ([0]) and the piece bitboards ([1] pawn .. [5] queen) of
// each side; kings have no bitboard, only their square.
constexpr BITBOARD Board::*kSet[2][6] = {
    {&Board::WhitePieces, &Board::WhitePawns, &Board::WhiteRooks, &Board::WhiteKnights,
     &Board::WhiteBishops, &Board::WhiteQueens},
    {&Board::BlackPieces, &Board::BlackPawns, &Board::BlackRooks, &Board::BlackKnights,
     &Board::BlackBishops, &Board::BlackQueens},
};
constexpr int32_t Board::*kMaterial[2] = {&Board::WhiteMaterial, &Board::BlackMaterial};
constexpr int32_t Board::*kKingSquare[2] = {&Board::WhiteKingSquare, &Board::BlackKingSquare};

constexpr int kColourSet = 0;
constexpr int A8 = 0, E8 = 4, H8 = 7, A1 = 56, E1 = 60, H1 = 63;

// Castling rights a move of each side from each square keeps: the king's and
// the rooks' home squares of the mover only. A capture on a corner leaves the
// rights alone; the generator's rook test stops such a castling.
constexpr auto kCastleKeep = [] {
  struct Keep {
    int32_t v[2][64];
  } k{};
  for (int s = 0; s < 2; s++)
    for (int n = 0; n < 64; n++) k.v[s][n] = 15;
  k.v[WHITE][A1] = 15 & ~2;
  k.v[WHITE][E1] = 15 & ~3;
  k.v[WHITE][H1] = 15 & ~1;
  k.v[BLACK][A8] = 15 & ~8;
  k.v[BLACK][E8] = 15 & ~12;
  k.v[BLACK][H8] = 15 & ~4;
  return k;
}();

constexpr int kPromoteOrder[4] = {1, 2, 3, 4};  // queen, rook, knight, bishop

inline uint64_t Rnd(int square, int code) { return RandomTable[square][code + 6]; }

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
  PutTargets(o, k, KingMoves[k] & allowed);
}

// Castling is offered when the right is set, the king and the rook stand on
// their home squares and the squares between them are empty; attacks are
// IsLegalCastle's business.
template <int S>
void Castling(const Board *b, Out &o) {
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

// ---------------------------------------------------------------- checking

#ifdef DEBUG
uint64_t KeyFromScratch(const Board *b) {
  uint64_t key = CastleKey[b->castle & 15];
  for (int n = 0; n < 64; n++) key ^= Rnd(n, b->Squares[n]);
  return key;
}

// Recomputes everything DoMove and UndoMove keep incrementally and stops the
// program at the first disagreement.
void VerifyBoard(const Board *b, uint64_t keyDrift, const char *where) {
  Board t{};
  int material[2] = {0, 0};
  bool ok = true;
  for (int n = 0; n < 64; n++) {
    const int code = b->Squares[n];
    if (code == 0) continue;
    const int s = code > 0 ? WHITE : BLACK, type = std::abs(code);
    t.*kSet[s][kColourSet] |= Mask[n];
    if (type == KING) {
      ok = ok && b->*kKingSquare[s] == n;
    } else {
      t.*kSet[s][type] |= Mask[n];
      material[s] += PieceValue[type];
    }
  }
  for (int s = 0; s < 2; s++)
    for (int type = 0; type <= QUEEN; type++) ok = ok && t.*kSet[s][type] == b->*kSet[s][type];
  ok = ok && b->All == (t.WhitePieces | t.BlackPieces);
  for (BITBOARD set = b->All; set; set &= set - 1) {
    const int n = FirstPiece(set);
    t.R90 |= MR90[n];
    t.R45 |= MR45[n];
    t.L45 |= ML45[n];
  }
  ok = ok && t.R90 == b->R90 && t.R45 == b->R45 && t.L45 == b->L45;
  ok = ok && material[WHITE] == b->WhiteMaterial && material[BLACK] == b->BlackMaterial;
  ok = ok && (b->key ^ KeyFromScratch(b)) == keyDrift;
  if (!ok) {
    fprintf(stderr, "board inconsistent after %s\n", where);
    abort();
  }
}
#endif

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

// A bishop stands for all four promotions: the quiescence search only needs
// to know the push exists.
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

// ---------------------------------------------------------------- make and unmake

UNDO DoMove(Board *b, MOVE m) {
#ifdef DEBUG
  const uint64_t drift = b->key ^ KeyFromScratch(b);
#endif
  const int from = MoveFrom(m), to = MoveTo(m), code = MovePromote(m);
  const int mover = b->side, enemy = mover ^ 1;
  const int sign = mover == WHITE ? 1 : -1;
  UNDO u;
  u.ep = static_cast<int8_t>(b->ep);
  u.captured = 0;
  u.castle = static_cast<int8_t>(b->castle);
  u.R90 = b->R90;
  u.R45 = b->R45;
  u.L45 = b->L45;
  u.key = b->key;

  b->ep = -1;
  b->side = enemy;
  uint64_t key = b->key ^ CastleKey[b->castle];

  if (m & MOVE_CASTLE) {
    // The king moves two squares; the rook jumps from its corner to the
    // square the king passed.
    const bool queenSide = to < from;
    const int rookFrom = queenSide ? from - 4 : from + 3;
    const int rookTo = queenSide ? from - 1 : from + 1;
    const int index = 2 * mover + (queenSide ? 1 : 0);
    b->castle &= mover == WHITE ? 12 : 3;
    b->Squares[from] = 0;
    b->Squares[rookFrom] = 0;
    b->Squares[to] = static_cast<int8_t>(sign * KING);
    b->Squares[rookTo] = static_cast<int8_t>(sign * ROOK);
    b->*kSet[mover][ROOK] ^= Mask[rookFrom] | Mask[rookTo];
    b->*kSet[mover][kColourSet] ^= Mask[from] | Mask[to] | Mask[rookFrom] | Mask[rookTo];
    b->*kKingSquare[mover] = to;
    b->R90 ^= CastleMaskR90[index];
    b->R45 ^= CastleMaskR45[index];
    b->L45 ^= CastleMaskL45[index];
    key ^= Rnd(from, sign * KING) ^ Rnd(from, 0) ^ Rnd(to, 0) ^ Rnd(to, sign * KING);
    key ^= Rnd(rookFrom, sign * ROOK) ^ Rnd(rookFrom, 0) ^ Rnd(rookTo, 0) ^ Rnd(rookTo, sign * ROOK);
    b->All = b->WhitePieces | b->BlackPieces;
  } else {
    const int moved = b->Squares[from];
    const int captured = b->Squares[to];  // 0 for an en-passant capture
    const BITBOARD fromTo = Mask[from] | Mask[to];
    b->*kSet[mover][kColourSet] ^= fromTo;
    b->Squares[from] = 0;
    if (captured) {
      const int type = std::abs(captured);
      b->*kSet[enemy][kColourSet] ^= Mask[to];
      if (type != KING) {
        b->*kSet[enemy][type] ^= Mask[to];
        b->*kMaterial[enemy] -= PieceValue[type];
      }
      u.captured = static_cast<int8_t>(captured);
    }
    if (code) {
      const int piece = PromotePiece[code];
      b->*kSet[mover][PAWN] ^= Mask[from];
      b->*kSet[mover][piece] |= Mask[to];
      b->*kMaterial[mover] += PieceValue[piece] - PieceValue[PAWN];
      b->Squares[to] = static_cast<int8_t>(sign * piece);
      key ^= Rnd(from, moved) ^ Rnd(from, 0) ^ Rnd(to, captured) ^ Rnd(to, sign * piece);
    } else {
      const int type = sign * moved;
      if (type == KING)
        b->*kKingSquare[mover] = to;
      else
        b->*kSet[mover][type] ^= fromTo;
      b->Squares[to] = static_cast<int8_t>(moved);
      if (type == PAWN && (to - from == 16 || from - to == 16)) b->ep = (from + to) / 2;
      b->castle &= kCastleKeep.v[mover][from];
      if (m & MOVE_EP) {
        const int victim = mover == WHITE ? to + 8 : to - 8;
        b->*kSet[enemy][kColourSet] ^= Mask[victim];
        b->*kSet[enemy][PAWN] ^= Mask[victim];
        b->Squares[victim] = 0;
        b->*kMaterial[enemy] -= PieceValue[PAWN];
        u.captured = static_cast<int8_t>(-sign);
        b->R90 &= IMR90[victim];
        b->R45 &= IMR45[victim];
        b->L45 &= IML45[victim];
        key ^= Rnd(victim, 0) ^ Rnd(victim, -sign * PAWN);
      }
      key ^= Rnd(from, moved) ^ Rnd(from, 0) ^ Rnd(to, captured) ^ Rnd(to, moved);
    }
    b->All = b->WhitePieces | b->BlackPieces;
    b->R90 = (b->R90 & IMR90[from]) | MR90[to];
    b->R45 = (b->R45 & IMR45[from]) | MR45[to];
    b->L45 = (b->L45 & IML45[from]) | ML45[to];
  }

  b->key = key ^ CastleKey[b->castle];
#ifdef DEBUG
  VerifyBoard(b, drift, "DoMove");
#endif
  return u;
}

void UndoMove(Board *b, MOVE m, UNDO u) {
#ifdef DEBUG
  const uint64_t drift = b->key ^ KeyFromScratch(b);
#endif
  const int from = MoveFrom(m), to = MoveTo(m), code = MovePromote(m);
  const int mover = b->side ^ 1, enemy = b->side;
  const int sign = mover == WHITE ? 1 : -1;
  const int captured = u.captured;

  b->ep = u.ep;
  b->castle = u.castle;
  b->R90 = u.R90;
  b->R45 = u.R45;
  b->L45 = u.L45;
  b->key = u.key;
  b->side = mover;

  if (m & MOVE_CASTLE) {
    const bool queenSide = to < from;
    const int rookFrom = queenSide ? from - 4 : from + 3;
    const int rookTo = queenSide ? from - 1 : from + 1;
    b->*kKingSquare[mover] = from;
    b->Squares[from] = static_cast<int8_t>(sign * KING);
    b->Squares[rookFrom] = static_cast<int8_t>(sign * ROOK);
    b->Squares[to] = 0;
    b->Squares[rookTo] = 0;
    b->*kSet[mover][ROOK] ^= Mask[rookFrom] | Mask[rookTo];
    b->*kSet[mover][kColourSet] ^= Mask[from] | Mask[to] | Mask[rookFrom] | Mask[rookTo];
  } else {
    const BITBOARD fromTo = Mask[from] | Mask[to];
    b->*kSet[mover][kColourSet] ^= fromTo;
    if (code) {
      const int piece = PromotePiece[code];
      b->*kSet[mover][PAWN] |= Mask[from];
      b->*kSet[mover][piece] &= ~Mask[to];
      b->*kMaterial[mover] -= PieceValue[piece] - PieceValue[PAWN];
      b->Squares[from] = static_cast<int8_t>(sign * PAWN);
    } else {
      const int moved = b->Squares[to];
      const int type = sign * moved;
      if (type == KING)
        b->*kKingSquare[mover] = from;
      else
        b->*kSet[mover][type] ^= fromTo;
      b->Squares[from] = static_cast<int8_t>(moved);
    }
    if (m & MOVE_EP) {
      const int victim = mover == WHITE ? to + 8 : to - 8;
      b->Squares[to] = 0;
      b->Squares[victim] = static_cast<int8_t>(captured);
      b->*kSet[enemy][kColourSet] |= Mask[victim];
      b->*kSet[enemy][PAWN] |= Mask[victim];
      b->*kMaterial[enemy] += PieceValue[PAWN];
    } else {
      b->Squares[to] = static_cast<int8_t>(captured);
      if (captured) {
        const int type = std::abs(captured);
        b->*kSet[enemy][kColourSet] |= Mask[to];
        if (type != KING) {
          b->*kSet[enemy][type] |= Mask[to];
          b->*kMaterial[enemy] += PieceValue[type];
        }
      }
    }
  }
  b->All = b->WhitePieces | b->BlackPieces;
#ifdef DEBUG
  VerifyBoard(b, drift, "UndoMove");
#endif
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

// ---------------------------------------------------------------- castling

// The king walks its path one square at a time; every square it passes or
// reaches must be safe. The b-file square of a queen-side castling is not
// on its path.
int IsLegalCastle(Board *b, MOVE m) {
  const int mover = b->side;
  if (InCheck(b, mover)) return 0;
  const int from = MoveFrom(m), to = MoveTo(m);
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

int Check_Castle(Board *b, int type) {
  if (type != 1 && type != 2) return 0;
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

// ---------------------------------------------------------------- hashing

void GenerateHashKey(Board *b) {
  uint64_t key = CastleKey[b->castle & 15];
  for (int n = 0; n < 64; n++) {
    int code = b->Squares[n];
    if (code < -6 || code > 6) code = 0;
    key ^= Rnd(n, code);
  }
  b->key = key;
}
