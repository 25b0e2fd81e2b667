// King safety of both kings, White minus Black. The Black king is judged by
// the mirror of White's rules except where KingOf says otherwise: those
// differences are deliberate and pinned by the tests.
#include "eval/king.h"

#include <initializer_list>

#include "board/bits.h"
#include "board/tables.h"
#include "eval/taper.h"
#include "eval/shared.h"

namespace {

// A king is only worth judging while the enemy keeps this much material.
constexpr int ATTACK_MATERIAL = 8;
// The weights are Terms (eval/shared.h): the king's square, castling and shut-in
// rooks, the pawn shelter, a king that has left its back rank.

// Centipawns by signed piece code + 6: Black men negative.
constexpr int PieceVal[13] = {-10000, -900, -300, -300, -500, -100, 0,
                              100,    500,  300,  300,  900,  10000};

template <class S>
S LostCastling(int enemy_queens) {
  const auto &W = EvalWeights<S>::T();
  return W.lost_castling * (enemy_queens + 1) + W.lost_castling_base;
}

// 11 - threat shrinks as the enemy's heavy pieces grow; with a huge heavy
// army it would reach zero or below, and then every man counts in full.
int ThreatDivisor(int threat) { return 11 - threat > 0 ? 11 - threat : 1; }

// Both files of a wing hold a pawn of either colour.
bool WingClosed(const EvalInfo &e, BITBOARD file1, BITBOARD file2) {
  return (e.AllPawns & file1) && (e.AllPawns & file2);
}

// Penalty for advanced shield pawns of the given set; rows counted from the
// side's own second rank.
int AdvancedShield(BITBOARD pawns, bool white) {
  int sum = 0;
  for (; pawns; pawns &= pawns - 1) {
    const int row = FirstPiece(pawns) >> 3;
    sum += white ? 6 - row : row - 1;
  }
  return sum;
}

// One king's safety, White minus Black. Side's own terms count `sign` (+1
// White, -1 Black); the Black king is judged by the mirror of White's rules
// except in the `if constexpr` branches, where the colours truly differ:
// those differences are deliberate and pinned by the tests.
template <class S, int Side>
S KingOf(const Board *b, EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();
  const auto &F = EvalWeights<S>::F();
  constexpr bool white = Side == WHITE;
  constexpr int sign = white ? 1 : -1;
  const int k = white ? e.wksq : e.bksq;
  const int row = k >> 3, file = k & 7;
  const int stage = b->gamestage;
  const BITBOARD own_pawns = white ? b->WhitePawns : b->BlackPawns;
  const BITBOARD enemy_pawns = white ? b->BlackPawns : b->WhitePawns;
  const BITBOARD own_rooks = white ? b->WhiteRooks : b->BlackRooks;
  const BITBOARD own_bishops = white ? b->WhiteBishops : b->BlackBishops;
  const BITBOARD enemy_bishops = white ? b->BlackBishops : b->WhiteBishops;
  const bool enemy_heavy = white ? (b->BlackRooks | b->BlackQueens) : (b->WhiteRooks | b->WhiteQueens);
  const int enemy_queens = white ? e.bkqueen : e.whqueen;
  const int rights_mask = white ? 3 : 12;  // this side's castling rights
  S score = 0;
  int weak = 0;
  bool sheltered = false;

  if (SnugSqs & Mask[k]) score += W.snug_king * sign;

  if (row == (white ? 7 : 0)) {
    const BITBOARD escape = white ? EscapeSqsW[file] : EscapeSqsB[file];
    if ((b->All & escape) == escape) score -= W.no_escape * sign;
    if (stage <= 1 && (file == 3 || file == 4)) {
      const int rights = b->castle & rights_mask;
      if constexpr (white) {
        score -= W.uncastled;
        if (rights == 0) {
          score -= LostCastling<S>(enemy_queens);
        } else if (rights != 3) {
          const bool king_side = rights == 1;
          score -= W.one_right_left;
          if (Count(own_pawns & (king_side ? ksw : qsw)) <= 1) {
            score -= W.one_right_left;
            if (king_side ? !WingClosed(e, FileGMask, FileHMask) : !WingClosed(e, FileAMask, FileBMask))
              score -= W.one_right_left;
          }
        }
      } else {
        // Unlike White's, the uncastled term only comes with both rights, the
        // lost-castling term lacks it, and the open-wing test is not nested.
        if (rights == 12) {
          score += W.uncastled;
        } else if (rights == 0) {
          score += W.lost_castling * e.whqueen + W.lost_castling + W.lost_castling_base;
        } else {
          const bool king_side = rights == 4;
          score += W.one_right_left;
          if (Count(own_pawns & (king_side ? ksb : qsb)) <= 1) score += W.one_right_left;
          if (king_side ? !WingClosed(e, FileGMask, FileHMask) : !WingClosed(e, FileAMask, FileBMask))
            score += W.one_right_left;
        }
      }
    } else if ((file >= 4 && file <= 6 && (own_rooks & (white ? kr_trapw : kr_trapb))) ||
               (file >= 1 && file <= 3 && (own_rooks & (white ? qr_trapw : qr_trapb)))) {
      const bool king_side = file >= 4;
      const BITBOARD f1 = king_side ? FileGMask : FileAMask;
      const BITBOARD f2 = king_side ? FileHMask : FileBMask;
      if (stage >= 2) {
        score -= W.shut_in_rook_late * sign;
      } else if (b->castle & rights_mask) {
        score -= W.shut_in_rook * sign;
      } else {
        score -= LostCastling<S>(enemy_queens) * sign;
        weak++;
      }
      if (enemy_heavy && (!(own_pawns & f1) || !(own_pawns & f2))) {
        // Unlike White's, a missing shield pawn here counts no weakness for Black.
        if constexpr (white) weak++;
        score -= W.missing_shield * sign;
        if (!WingClosed(e, f1, f2)) score -= W.missing_shield * sign;
      }
    } else {
      sheltered = true;
    }
  } else {
    weak++;
    if (stage <= 1) score -= LostCastling<S>(enemy_queens) * sign;
    if constexpr (white) {
      if (!(Mask[k] & (Bit('a', 2) | Bit('b', 2) | Bit('g', 2) | Bit('h', 2))))
        score += W.king_up_row * (7 - row) - W.king_up_base;
    } else {
      // Unlike White's, the farther the king has walked the larger the term.
      if (!(Mask[k] & (Bit('a', 7) | Bit('b', 7) | Bit('g', 7) | Bit('h', 7))))
        score += W.king_up_base + W.king_up_row * row;
    }
    score += W.cover_far * Count(own_pawns & KingSafetyMask[k] & ~KingMoves[k]) * sign;
    score += W.cover_near * Count(own_pawns & KingMoves[k]) * sign;
  }

  // Enemy men close to the king, weighted by the enemy's heavy pieces; the
  // piece values carry the colours.
  BITBOARD near = (white ? b->BlackPieces : b->WhitePieces) & KingSafetyMask[k];
  if (near) {
    weak++;
    e.king_in_trouble = 1;
    const int divisor = ThreatDivisor(white ? e.bthreat : e.wthreat);
    for (; near; near &= near - 1) score += EvalWeights<S>::Scale(PieceVal[b->Squares[FirstPiece(near)] + 6] / divisor, F.king_crowd);
  }

  if (!(own_pawns & FileMask[file]) && enemy_heavy) {
    score -= W.open_king_file * sign;
    if (!(enemy_pawns & FileMask[file])) score -= W.open_king_file * sign;
  }

  if (sheltered) {
    score += W.sheltered * sign;
    const bool king_side = file >= 5;
    const BITBOARD f1 = king_side ? FileHMask : FileAMask;  // examined first
    const BITBOARD f2 = king_side ? FileGMask : FileBMask;
    BITBOARD &wing = white ? e.wkingside : e.bkingside;
    wing = f1 | f2;
    if ((white ? e.bmaj : e.wmaj) > 1) {
      for (BITBOARD f : {f1, f2}) {
        if (own_pawns & f) continue;
        weak++;
        score -= W.missing_shield * sign;
        if (!(e.AllPawns & f)) score -= W.missing_shield * sign;
      }
      const BITBOARD cover = white ? (king_side ? ksw : qsw) : (king_side ? ksb : qsb);
      if (Count(own_pawns & cover) <= 1) {
        // Unlike White's, Black's thin cover is a weakness on either wing;
        // White's on the queen's wing only without the fianchetto.
        if (white ? king_side : true) weak++;
        // A fianchetto holds unless the enemy bishop of the holes' colour is
        // there and our own bishop is not.
        const BITBOARD holes = king_side == white ? WhiteMask : BlackMask;
        const char wing_file = king_side ? 'g' : 'b';
        const bool fianchetto = (own_pawns & Bit(wing_file, white ? 3 : 6)) &&
                                (!(enemy_bishops & holes) || (own_bishops & Bit(wing_file, white ? 2 : 7)));
        if (!fianchetto) {
          if (white && !king_side) weak++;
          score -= W.advanced_shield * (white ? e.bstrength : e.wstrength) *
                   AdvancedShield(own_pawns & wing, white) * sign;
        }
      }
    }
    score -= W.pawn_storm * Count(enemy_pawns & (king_side ? FilesFGH : FilesABC) & (white ? Ranks234 : Ranks567)) * sign;
    const BITBOARD own_queens = white ? b->WhiteQueens : b->BlackQueens;
    if (weak && (own_queens & (king_side ? FilesABC : FilesFGH))) score -= W.queen_away * sign;
  }
  return score;
}

}  // namespace


template <class S>
S KingSafety(const Board *b, EvalInfo &e) {
  e.wkingside = e.bkingside = 0;
  e.king_in_trouble = 0;
  S score = 0;
  if (b->BlackMaterial > ATTACK_MATERIAL) score += KingOf<S, WHITE>(b, e);
  if (b->WhiteMaterial > ATTACK_MATERIAL) score += KingOf<S, BLACK>(b, e);
  return score;
}

template int KingSafety<int>(const Board *b, EvalInfo &e);
template PhaseScore KingSafety<PhaseScore>(const Board *b, EvalInfo &e);
template EvalTrace KingSafety<EvalTrace>(const Board *b, EvalInfo &e);
