// The full positional evaluation. Scores are White minus Black, in centipawns.
#include "eval/control.h"

#include "board/bits.h"
#include "board/tables.h"
#include "eval/king.h"
#include "eval/pawns.h"
#include "eval/shared.h"
#include "eval/taper.h"
#include "pers/pers.h"

namespace {

// The weights are Terms (eval/shared.h): imbalance, early middlegame, the kings'
// distance in the endgame, minor and heavy pieces.

// The +-80 / +-160 terms for unequal armies; only called when one side has
// more than two pieces.
template <class S>
S Imbalance(const EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();

  if (e.wmin == e.bmin) {
    if (e.wmaj == e.bmaj) {
      if (e.whqueen && !e.bkqueen) return W.lone_queen;
      if (e.bkqueen && !e.whqueen) return -W.lone_queen;
      return 0;
    }
    return e.wmaj > e.bmaj ? W.extra_piece : -W.extra_piece;
  }
  if (e.wmaj == e.bmaj) return e.wmin > e.bmin ? W.extra_piece : -W.extra_piece;
  // With unequal major pieces too, only a minor-piece surplus larger than
  // the major-piece gap counts, and only for gaps of one or two.
  const int gap = e.wmaj > e.bmaj ? e.wmaj - e.bmaj : e.bmaj - e.wmaj;
  if (gap > 2) return 0;
  if (e.wmin > e.bmin + gap) return W.extra_piece;
  if (e.bmin > e.wmin + gap) return -W.extra_piece;
  return 0;
}

template <class S>
S TrappedBishops(const Board *b) {
  const auto &W = EvalWeights<S>::T();

  S score = 0;
  if (b->WhiteBishops & (Bit('a', 7) | Bit('h', 7))) {
    if ((b->WhiteBishops & Bit('a', 7)) && (b->BlackPawns & Bit('b', 6)))
      score -= W.trapped_bishop;
    else if ((b->WhiteBishops & Bit('h', 7)) && (b->BlackPawns & Bit('g', 6)))
      score -= W.trapped_bishop;
  }
  if (b->BlackBishops & (Bit('a', 2) | Bit('h', 2))) {
    if ((b->BlackBishops & Bit('a', 2)) && (b->WhitePawns & Bit('b', 3)))
      score += W.trapped_bishop;
    else if ((b->BlackBishops & Bit('h', 2)) && (b->WhitePawns & Bit('g', 3)))
      score += W.trapped_bishop;
  }
  return score;
}

template <class S>
S Development(const Board *b, const EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();

  S score = 0;
  int n = Count((b->WhiteKnights | b->WhiteBishops) & Rank1Mask);
  score -= W.undeveloped_minor * n;
  if (n > 0 && b->WhiteQueens &&
      (b->WhitePawns & FileDownMask[FirstPiece(b->WhiteQueens)]))
    score -= W.queen_behind_pawn;
  n = Count((b->BlackKnights | b->BlackBishops) & Rank8Mask);
  score += W.undeveloped_minor * n;
  if (n > 0 && b->BlackQueens &&
      (b->BlackPawns & FileUpMask[FirstPiece(b->BlackQueens)]))
    score += W.queen_behind_pawn;

  if (e.AllPawns & (Bit('d', 4) | Bit('d', 5))) {
    if (b->WhitePawns & (Bit('c', 2) | Bit('c', 3))) score -= W.blocked_c_pawn;
    if (b->BlackPawns & (Bit('c', 7) | Bit('c', 6))) score += W.blocked_c_pawn;
  }

  // Each file's Black test is only made when White's did not apply.
  if (e.AllPawns & UnpushedCentrals) {
    if ((b->WhitePawns & Bit('e', 2)) && (b->All & Bit('e', 3)))
      score -= W.blocked_centre_pawn;
    else if ((b->BlackPawns & Bit('e', 7)) && (b->All & Bit('e', 6)))
      score += W.blocked_centre_pawn;
    if ((b->WhitePawns & Bit('d', 2)) && (b->All & Bit('d', 3)))
      score -= W.blocked_centre_pawn;
    else if ((b->BlackPawns & Bit('d', 7)) && (b->All & Bit('d', 6)))
      score += W.blocked_centre_pawn;
  }
  return score;
}

template <class S>
S KingActivity(const Board *b, const EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();
  const auto &F = EvalWeights<S>::F();

  S score = EvalWeights<S>::Scale(b->gamestage == 4 ? CentreBoard[e.wksq] - CentreBoard[e.bksq]
                                                   : CentreBoard2[e.wksq] - CentreBoard2[e.bksq],
                                  F.king_centre);
  // Two kings never share a square; the test only shields a broken board.
  const int distance = Distance[e.wksq][e.bksq];
  if (distance > 0)
    score += W.king_approach * (b->WhiteMaterial - b->BlackMaterial) / distance;
  return score;
}

// By default knights count one per attacked square, bishops one and a half (the
// weights are in half-points).
template <class S>
S MinorMobility(const Board *b, BITBOARD knights, BITBOARD bishops) {
  const auto &W = EvalWeights<S>::T();

  S score = 0;
  while (knights) {
    const int sq = FirstPiece(knights);
    knights &= knights - 1;
    const int m = Count(AttacksFrom(b, sq));
    score += W.knight_mobility * m / 2;
    if (m <= 3) score -= W.low_mobility;
  }
  while (bishops) {
    const int sq = FirstPiece(bishops);
    bishops &= bishops - 1;
    const int m = Count(AttacksFrom(b, sq));
    score += W.bishop_mobility * m / 2;
    if (m <= 3) score -= W.low_mobility;
  }
  return score;
}

// Rooks and queens: so many points per square they reach that holds no man
// of their own and no enemy pawn guards, counted from the square count of
// an average square (7 for a rook, 13 for a queen), so that a rook or a
// queen on a typical square adds nothing to its material value. The
// weights are learnt from the master games with the positional weights
// (+137 Elo for the learnt set as a whole, 80 games).
constexpr int ROOK_MOBILITY_CENTRE = 7;
constexpr int QUEEN_MOBILITY_CENTRE = 13;

template <class S>
S HeavyMobility(const Board *b, BITBOARD rooks, BITBOARD queens, BITBOARD own,
                BITBOARD enemyPawnAttacks) {
  const auto &P = EvalWeights<S>::P();

  const BITBOARD safe = ~own & ~enemyPawnAttacks;
  S score = 0;
  if (Weighs(P.rook_mobility)) {
    for (; rooks; rooks &= rooks - 1)
      score += P.rook_mobility *
               (Count(AttacksFrom(b, FirstPiece(rooks)) & safe) - ROOK_MOBILITY_CENTRE);
  }
  if (Weighs(P.queen_mobility)) {
    for (; queens; queens &= queens - 1)
      score += P.queen_mobility *
               (Count(AttacksFrom(b, FirstPiece(queens)) & safe) - QUEEN_MOBILITY_CENTRE);
  }
  return score;
}

// The squares one side's pawns attack.
BITBOARD PawnAttacks(BITBOARD pawns, bool white) {
  const BITBOARD notA = ~FileMask[0], notH = ~FileMask[7];
  return white ? ((pawns >> 9) & notH) | ((pawns >> 7) & notA)
               : ((pawns << 7) & notH) | ((pawns << 9) & notA);
}

template <class S>
S HeavyMobility(const Board *b) {

  const BITBOARD whiteGuards = PawnAttacks(b->WhitePawns, true);
  const BITBOARD blackGuards = PawnAttacks(b->BlackPawns, false);
  return HeavyMobility<S>(b, b->WhiteRooks, b->WhiteQueens, b->WhitePieces, blackGuards) -
         HeavyMobility<S>(b, b->BlackRooks, b->BlackQueens, b->BlackPieces, whiteGuards);
}

// A one-coloured bishop wants the pawns on the other colour (npw > 0 means
// more pawns on light squares).
template <class S>
S Bishops(const Board *b, const EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();

  S score = 0;
  const bool both_wings = (e.AllPawns & Queenside) && (e.AllPawns & Kingside);
  if (b->WhiteBishops) {
    const bool light = b->WhiteBishops & WhiteMask;
    const bool dark = b->WhiteBishops & BlackMask;
    if (light && dark) {
      score += W.bishop_pair;
    } else {
      score += light ? -W.bishop_pawn_colour * e.npw : W.bishop_pawn_colour * e.npw;
      if (e.wpiecetot <= 6 && !b->BlackBishops && both_wings) score += W.winged_bishop;
    }
  }
  if (b->BlackBishops) {
    const bool light = b->BlackBishops & WhiteMask;
    const bool dark = b->BlackBishops & BlackMask;
    if (light && dark) {
      score -= W.bishop_pair;
    } else {
      score += light ? W.bishop_pawn_colour * e.npw : -W.bishop_pawn_colour * e.npw;
      if (e.bpiecetot <= 6 && !b->WhiteBishops && both_wings) score -= W.winged_bishop;
    }
  }
  return score;
}

template <class S>
S Rooks(const Board *b, const EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();

  S score = 0;
  if (e.whrooks > 1) {
    for (BITBOARD r = b->WhiteRooks; r; r &= r - 1)
      if (b->WhiteRooks & FileUpMask[FirstPiece(r)]) score += W.doubled_rook;
  }
  if (e.bkrooks > 1) {
    for (BITBOARD r = b->BlackRooks; r; r &= r - 1)
      if (b->BlackRooks & FileDownMask[FirstPiece(r)]) score -= W.doubled_rook;
  }
  return score;
}

template <class S>
S SeventhRank(const Board *b, const EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();

  S score = 0;
  const BITBOARD white = (b->WhiteRooks | b->WhiteQueens) & Rank7Mask;
  if (white) {
    score += W.seventh_rank * (e.wmaj - 1);
    if (Count(white) >= 2) score += W.seventh_rank_pair;
  }
  const BITBOARD black = (b->BlackRooks | b->BlackQueens) & Rank2Mask;
  if (black) {
    score -= W.seventh_rank * (e.bmaj - 1);
    if (Count(black) >= 2) score -= W.seventh_rank_pair;
  }
  return score;
}

void CountMen(const Board *b, EvalInfo &e) {
  e.whqueen = Count(b->WhiteQueens);
  e.bkqueen = Count(b->BlackQueens);
  e.whrooks = Count(b->WhiteRooks);
  e.bkrooks = Count(b->BlackRooks);
  e.wmaj = e.whrooks + e.whqueen;
  e.bmaj = e.bkrooks + e.bkqueen;
  e.wthreat = 3 * e.whqueen + e.whrooks;
  e.bthreat = 3 * e.bkqueen + e.bkrooks;
  e.wstrength = 2 * e.whqueen + e.whrooks / 2;
  e.bstrength = 2 * e.bkqueen + e.bkrooks / 2;
  e.wmin = Count(b->WhiteKnights | b->WhiteBishops);
  e.bmin = Count(b->BlackKnights | b->BlackBishops);
  e.wpieces = e.wmin + e.wmaj;
  e.bpieces = e.bmin + e.bmaj;
  e.wpawns = Count(b->WhitePawns);
  e.bpawns = Count(b->BlackPawns);
  e.wpiecetot = e.wpawns + e.wpieces;
  e.bpiecetot = e.bpawns + e.bpieces;
  e.wksq = b->WhiteKingSquare;
  e.bksq = b->BlackKingSquare;
  e.AllPawns = b->WhitePawns | b->BlackPawns;
}

// Sliding attacks through the rotated occupancy sets, which hold the same
// men as Squares.
BITBOARD DiagonalRays(const Board *b, int sq) {
  return Movesa1h8[sq][(b->R45 >> DiagShifts_a1h8[sq]) & DiagonalMask_a1h8[sq]] |
         Movesa8h1[sq][(b->L45 >> DiagShifts_a8h1[sq]) & DiagonalMask_a8h1[sq]];
}

BITBOARD StraightRays(const Board *b, int sq) {
  return MovesRank[sq][(b->All >> (8 * (sq >> 3))) & 255] |
         MovesFile[sq][(b->R90 >> (8 * (sq & 7))) & 255];
}

}  // namespace



template <class S>
S my_eval(EvalState &es, const Board *b, EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();
  const auto &F = EvalWeights<S>::F();

  if (firsttime) InitEval();
  CountMen(b, e);
  const int stage = b->gamestage;
  S score = 0;

  if (e.wpieces > 2 || e.bpieces > 2) score += Imbalance<S>(e);
  if (stage <= 2) score += TrappedBishops<S>(b);
  if (stage <= 1) score += Development<S>(b, e);
  if (stage >= 4) score += KingActivity<S>(b, e);

  // KingSafety settles the king wings that ScorePawns reads.
  score += KingSafety<S>(b, e);
  score += ScorePawns<S>(es, b, e);

  // Centre control, while the kings are not under direct attack.
  if (stage <= 3 && (e.wmaj || e.bmaj) && !e.king_in_trouble) {
    const int k = e.wstrength + e.bstrength + 8;
    score += EvalWeights<S>::Scale(
        k * (Count(b->WhitePieces & Centrals) + Count(b->WhiteBishops & FianchettoSqs)),
        F.centre_control);
    score -= EvalWeights<S>::Scale(
        k * (Count(b->BlackPieces & Centrals) + Count(b->BlackBishops & FianchettoSqs)),
        F.centre_control);
  }

  score += MinorMobility<S>(b, b->WhiteKnights, b->WhiteBishops);
  score -= MinorMobility<S>(b, b->BlackKnights, b->BlackBishops);
  score += Bishops<S>(b, e);

  if (e.whqueen && !e.bkqueen) score += W.queen_only_one;
  if (e.bkqueen && !e.whqueen) score -= W.queen_only_one;

  score += Rooks<S>(b, e);
  if (stage <= 3) score += SeventhRank<S>(b, e);
  if (EvalWeights<S>::HeavyMobility()) score += HeavyMobility<S>(b);
  return score;
}

template int my_eval<int>(EvalState &es, const Board *b, EvalInfo &e);
template PhaseScore my_eval<PhaseScore>(EvalState &es, const Board *b, EvalInfo &e);
template EvalTrace my_eval<EvalTrace>(EvalState &es, const Board *b, EvalInfo &e);

int my_eval(EvalState &es, const Board *b) {
  EvalInfo e;
  return my_eval<int>(es, b, e);
}

BITBOARD AttacksFrom(const Board *b, int sq) {
  const int code = b->Squares[sq];
  const int col = sq & 7;
  BITBOARD set = 0;
  switch (code < 0 ? -code : code) {
    case PAWN:
      if (code > 0 && sq >= 8) {
        if (col > 0) set |= Mask[sq - 9];
        if (col < 7) set |= Mask[sq - 7];
      } else if (code < 0 && sq < 56) {
        if (col > 0) set |= Mask[sq + 7];
        if (col < 7) set |= Mask[sq + 9];
      }
      return set;
    case KNIGHT: return KnightMoves[sq];
    case KING: return KingMoves[sq];
    case BISHOP: return DiagonalRays(b, sq);
    case ROOK: return StraightRays(b, sq);
    case QUEEN: return DiagonalRays(b, sq) | StraightRays(b, sq);
    default: return 0;
  }
}
