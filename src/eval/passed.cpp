// Passed pawns: each pawn's value for its own side, bonuses for connected and
// unstoppable pawns, and the race when both sides have a runner. A Black
// pawn is scored as the mirror of a White one (ranks exchanged).
#include "eval/passed.h"

#include "board/bits.h"
#include "board/tables.h"
#include "eval/taper.h"
#include "eval/shared.h"
#include "moves/attacks.h"
#include "pers/pers.h"

namespace {

// Indexed by the pawn's distance to its promotion rank (1 to 6).
constexpr int PassedPawn[8] = {0, 64, 50, 24, 8, 2, 0, 0};
constexpr int RankBonus[8] = {0, 32, 16, 8, 4, 2, 0, 0};
// Connected passed pawns, by the enemy's material: a queen, rook and
// bishop, less.
constexpr int ConnectedPP[8] = {0, 30, 20, 10, 4, 0, 0, 0};
constexpr int ConnectedPP2[8] = {0, 48, 32, 22, 12, 3, 0, 0};
constexpr int ConnectedPP3[8] = {0, 88, 60, 40, 28, 12, 6, 0};

constexpr int PASSER_COUNT = 20;
constexpr int PUSH_GAIN_OWN_MOVE = 80;   // per pawn unit of a winning push
constexpr int PUSH_GAIN_THEIR_MOVE = 50;

// The view of one side: its men and the enemy's.
struct Sides {
  BITBOARD own, enemy;
  BITBOARD enemy_heavy, enemy_minor, enemy_knights, enemy_bishops;
  int own_king, enemy_king;
};

Sides SidesOf(const Board *b, bool white) {
  if (white)
    return {b->WhitePieces, b->BlackPieces, b->BlackRooks | b->BlackQueens,
            b->BlackKnights | b->BlackBishops, b->BlackKnights, b->BlackBishops,
            b->WhiteKingSquare, b->BlackKingSquare};
  return {b->BlackPieces, b->WhitePieces, b->WhiteRooks | b->WhiteQueens,
          b->WhiteKnights | b->WhiteBishops, b->WhiteKnights, b->WhiteBishops,
          b->BlackKingSquare, b->WhiteKingSquare};
}

// Moves a pawn needs to promote.
int PawnDistance(int sq, bool white) { return white ? sq >> 3 : 7 - (sq >> 3); }

int PromotionSquare(int sq, bool white) { return white ? sq & 7 : 56 + (sq & 7); }

// A pawn on its start rank may step twice at once.
int RaceDistance(int d) { return d == 6 ? 5 : d; }

BITBOARD Ahead(int sq, bool white) { return white ? FileUpMask[sq] : FileDownMask[sq]; }

bool NoPieces(BITBOARD heavy, BITBOARD minor) { return !heavy && !minor; }

// The enemy king cannot reach the pawn's path in time (the rule of the
// square). dd is the pawn's distance in moves, counting the enemy's move.
bool OutOfSquare(const Board *b, int sq, bool white, int dd, int king) {
  const int krow = king >> 3;
  const int kdist = white ? krow : 7 - krow;  // king's distance from the promotion rank
  if (kdist > dd) return true;
  const int f = (king & 7) > (sq & 7) ? (king & 7) - (sq & 7) : (sq & 7) - (king & 7);
  if (f > dd) return true;
  if (f < dd) return false;
  // On the edge of the square the king must walk the diagonal towards the
  // pawn; a man on it costs the king a tempo.
  const bool pawn_left = (sq & 7) < (king & 7);
  const BITBOARD forward = white ? AboveMask[krow] : BelowMask[krow];
  const BITBOARD diagonal = white == pawn_left ? DiagMaska8h1[king] : DiagMaska1h8[king];
  return (b->All & diagonal & forward) != 0;
}

// Squares strictly between two squares on one line, or nothing when they
// share no line.
BITBOARD Between(int from, int to) {
  if (!(QueenMask[from] & Mask[to])) return 0;
  const int dr = (to >> 3) - (from >> 3), dc = (to & 7) - (from & 7);
  const int step = 8 * (dr > 0) - 8 * (dr < 0) + (dc > 0) - (dc < 0);
  BITBOARD set = 0;
  for (int s = from + step; s != to; s += step) set |= Mask[s];
  return set;
}

// A queen standing on q would attack target, with the present occupancy.
bool QueenSees(const Board *b, int q, int target) {
  return q != target && (QueenMask[q] & Mask[target]) && !(b->All & Between(q, target));
}

template <class S>
S ScorePawn(int sq, const Board *b, int *unstoppable, bool white) {
  using Wt = EvalWeights<S>;
  const auto &P = Wt::P();
  const auto &F = Wt::F();
  const Sides s = SidesOf(b, white);
  const bool to_move = b->side == (white ? WHITE : BLACK);
  const int d = PawnDistance(sq, white);
  const int dd = RaceDistance(d) + (to_move ? 0 : 1);
  const int promo = PromotionSquare(sq, white);
  S value = Wt::Scale(PassedPawn[d], F.passer_rank);
  S bonus = P.dangerous_pp;
  *unstoppable = 0;

  const bool clear = !(b->All & Ahead(sq, white));
  const bool out = clear && b->gamestage >= 3 && OutOfSquare(b, sq, white, dd, s.enemy_king);
  if (out) {
    bonus = 3 * P.dangerous_pp;
    value += P.king_safety;
  } else if (s.enemy & Ahead(sq, white)) {
    bonus /= 2;
  }

  if (!s.enemy_heavy) {
    if (!s.enemy_minor) {
      value += Wt::Scale(RankBonus[d], F.passer_rank);
      if (out || (clear && (KingMoves[sq] & Mask[s.own_king]))) {
        *unstoppable = 1;
      } else {
        value += P.dangerous_pp;
        if (AttacksTo(b, sq) & s.own) value += P.dangerous_pp;
      }
    } else {
      const BITBOARD promo_colour = (WhiteMask & Mask[promo]) ? WhiteMask : BlackMask;
      int hindrances = clear ? 0 : 1;
      if (s.enemy_knights & DoubleKnightMove[sq]) hindrances++;
      if (s.enemy_knights & DoubleKnightMove[promo]) hindrances++;
      if (s.enemy_bishops & promo_colour) hindrances++;
      if (hindrances < 3) value += (3 - hindrances) * bonus;
    }
  }

  if (d == 1 && clear && !*unstoppable) {
    const BITBOARD guards =
        (AttacksTo(b, promo) | ReevaluateAttacks(b, 0, sq, promo)) & s.enemy;
    if (!guards) {
      if (to_move) *unstoppable = 1;
      else value += P.v_dangerous_pp;
    } else {
      // SEE plays the push as the pawn's own move, whoever is to move.
      const int x = SEE(b, sq, promo, QUEEN);
      if (x > 0) {
        const bool enemy_pawns_only = NoPieces(s.enemy_heavy, s.enemy_minor);
        if (enemy_pawns_only &&
            (!(KingMoves[sq] & Mask[s.enemy_king]) || (AttacksTo(b, sq) & s.own)))
          *unstoppable = 1;
        else
          value += Wt::Scale((to_move ? PUSH_GAIN_OWN_MOVE : PUSH_GAIN_THEIR_MOVE) * x, F.passer_push);
      }
    }
  }
  return value;
}

// Running totals of one side's passed pawns.
template <class S>
struct Runners {
  S half = 0;           // half of each pawn's value, given back on a lost race
  int unstoppable = 0;
  int lead = -1;        // square of the unstoppable pawn nearest promotion
  int lead_distance = 8;
};

// The enemy's material class for the connected-pawn bonus.
int ConnectedClass(BITBOARD queens, BITBOARD rooks, BITBOARD bishops) {
  if (queens) return 2;
  return rooks && bishops ? 1 : 0;
}

// Score added for a connected passer at distance d, and the part of it
// that joins the half sum.
template <class S>
void ConnectedBonus(int cls, int d, S *score, S *half) {
  using Wt = EvalWeights<S>;
  const auto &scale = Wt::F().passer_connected;
  if (cls == 0) {
    *score += Wt::Scale(ConnectedPP3[d], scale);
    *half += Wt::Scale(ConnectedPP3[d] - ConnectedPP[d], scale);
  } else if (cls == 1) {
    *score += Wt::Scale(ConnectedPP2[d], scale);
    *half += Wt::Scale(ConnectedPP2[d] - ConnectedPP[d], scale);
  } else {
    *score += Wt::Scale(ConnectedPP[d], scale);
  }
}

BITBOARD NeighbourFiles(int sq) {
  const int f = sq & 7;
  return (f > 0 ? FileMask[f - 1] : 0) | (f < 7 ? FileMask[f + 1] : 0);
}

// The file between the two promotion squares is empty but for the runners,
// or the two are opposite corners with the long diagonal empty: the first
// queen covers the second runner's promotion square.
bool QueenLine(const Board *b, int q1, int q2, BITBOARD runners) {
  if ((q1 & 7) == (q2 & 7)) return !(b->All & ~runners & Between(q1, q2));
  const bool corners = (q1 == 0 && q2 == 63) || (q1 == 63 && q2 == 0) ||
                       (q1 == 7 && q2 == 56) || (q1 == 56 && q2 == 7);
  return corners && !(b->All & Between(q1, q2));
}

}  // namespace

int ScorePassedPawn(int sq, const Board *b, int *unstoppable) {
  return ScorePawn<int>(sq, b, unstoppable, b->Squares[sq] > 0);
}

template <class S>
S EvalPassedPawns(const Board *b, BITBOARD passed) {
  using Wt = EvalWeights<S>;
  const auto &P = Wt::P();
  const int class_vs_white = ConnectedClass(b->BlackQueens, b->BlackRooks, b->BlackBishops);
  const int class_vs_black = ConnectedClass(b->WhiteQueens, b->WhiteRooks, b->WhiteBishops);
  const BITBOARD white_passed = passed & b->WhitePawns;
  const BITBOARD black_passed = passed & b->BlackPawns;
  Runners<S> w, bl;
  S score = 0;
  int n = 0;

  for (BITBOARD set = passed; set; set &= set - 1) {
    const int sq = FirstPiece(set);
    const bool white = white_passed & Mask[sq];
    if (!white && !(black_passed & Mask[sq])) continue;
    int unstoppable;
    const S v = ScorePawn<S>(sq, b, &unstoppable, white);
    const int d = PawnDistance(sq, white);
    Runners<S> &r = white ? w : bl;
    S gain = v;
    r.half += v / 2;
    if (unstoppable) {
      r.unstoppable++;
      if (d < r.lead_distance) {
        r.lead_distance = d;
        r.lead = sq;
      }
    }
    if ((white ? white_passed : black_passed) & NeighbourFiles(sq))
      ConnectedBonus(white ? class_vs_white : class_vs_black, d, &gain, &r.half);
    score += white ? gain : -gain;
    n += white ? 1 : -1;
  }
  score += Wt::Scale(PASSER_COUNT * n, Wt::F().passer_count);

  // Both sides have a runner: the one that queens first may stop the other.
  if (w.lead >= 0 && bl.lead >= 0) {
    const int gap = RaceDistance(bl.lead_distance) - RaceDistance(w.lead_distance);
    const bool white_to_move = b->side == WHITE;
    if (gap > 1 || (gap == 1 && white_to_move)) {
      bl.unstoppable = 0;
      score += bl.half;
    } else if (gap < -1 || (gap == -1 && !white_to_move)) {
      w.unstoppable = 0;
      score -= w.half;
    } else {
      const bool white_first = gap == 0 ? white_to_move : !white_to_move;
      Runners<S> &first = white_first ? w : bl;
      Runners<S> &second = white_first ? bl : w;
      const int q1 = PromotionSquare(first.lead, white_first);
      const int q2 = PromotionSquare(second.lead, !white_first);
      const int k1 = white_first ? b->WhiteKingSquare : b->BlackKingSquare;
      const int k2 = white_first ? b->BlackKingSquare : b->WhiteKingSquare;
      const BITBOARD second_men = white_first ? b->BlackPieces : b->WhitePieces;
      const int sign = white_first ? 1 : -1;
      if (QueenSees(b, q1, k2)) {
        second.unstoppable = 0;
      } else if (QueenLine(b, q1, q2, Mask[first.lead] | Mask[second.lead])) {
        if (!(AttacksTo(b, q2) & second_men)) {
          second.unstoppable = 0;
          score += sign * second.half;
        }
      } else if (QueenSees(b, q2, k1)) {
        score -= sign * P.dangerous_pp;
      }
    }
  }

  if (w.unstoppable != bl.unstoppable) {
    score += (w.unstoppable - bl.unstoppable) * P.unstoppable_pp;
    if (bl.unstoppable == 0) {
      score += bl.half;
      if (NoPieces(b->BlackRooks | b->BlackQueens, b->BlackKnights | b->BlackBishops))
        score += bl.half;
    }
    if (w.unstoppable == 0) {
      score -= w.half;
      if (NoPieces(b->WhiteRooks | b->WhiteQueens, b->WhiteKnights | b->WhiteBishops))
        score -= w.half;
    }
  }
  return score;
}

template int EvalPassedPawns<int>(const Board *b, BITBOARD passed);
template PhaseScore EvalPassedPawns<PhaseScore>(const Board *b, BITBOARD passed);
template EvalTrace EvalPassedPawns<EvalTrace>(const Board *b, BITBOARD passed);
