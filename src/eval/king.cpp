// King safety of both kings, White minus Black. The Black king is judged by
// the mirror of White's rules except where its own function says otherwise:
// those differences are deliberate and pinned by the tests.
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

template <class S>
S WhiteKing(const Board *b, EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();
  const auto &F = EvalWeights<S>::F();
  const int k = e.wksq;
  const int row = k >> 3, file = k & 7;
  const int stage = b->gamestage;
  const bool black_heavy = b->BlackRooks | b->BlackQueens;
  S score = 0;
  int weak = 0;
  bool sheltered = false;

  if (SnugSqs & Mask[k]) score += W.snug_king;

  if (row == 7) {
    if ((b->All & EscapeSqsW[file]) == EscapeSqsW[file]) score -= W.no_escape;
    if (stage <= 1 && (file == 3 || file == 4)) {
      score -= W.uncastled;
      const int rights = b->castle & 3;
      if (rights == 0) {
        score -= LostCastling<S>(e.bkqueen);
      } else if (rights != 3) {
        const bool king_side = rights == 1;
        score -= W.one_right_left;
        if (Count(b->WhitePawns & (king_side ? ksw : qsw)) <= 1) {
          score -= W.one_right_left;
          if (king_side ? !WingClosed(e, FileGMask, FileHMask) : !WingClosed(e, FileAMask, FileBMask))
            score -= W.one_right_left;
        }
      }
    } else if ((file >= 4 && file <= 6 && (b->WhiteRooks & kr_trapw)) ||
               (file >= 1 && file <= 3 && (b->WhiteRooks & qr_trapw))) {
      const bool king_side = file >= 4;
      const BITBOARD f1 = king_side ? FileGMask : FileAMask;
      const BITBOARD f2 = king_side ? FileHMask : FileBMask;
      if (stage >= 2) {
        score -= W.shut_in_rook_late;
      } else if (b->castle & 3) {
        score -= W.shut_in_rook;
      } else {
        score -= LostCastling<S>(e.bkqueen);
        weak++;
      }
      if (black_heavy && (!(b->WhitePawns & f1) || !(b->WhitePawns & f2))) {
        weak++;
        score -= W.missing_shield;
        if (!WingClosed(e, f1, f2)) score -= W.missing_shield;
      }
    } else {
      sheltered = true;
    }
  } else {
    weak++;
    if (stage <= 1) score -= LostCastling<S>(e.bkqueen);
    if (!(Mask[k] & (Bit('a', 2) | Bit('b', 2) | Bit('g', 2) | Bit('h', 2))))
      score += W.king_up_row * (7 - row) - W.king_up_base;
    score += W.cover_far * Count(b->WhitePawns & KingSafetyMask[k] & ~KingMoves[k]);
    score += W.cover_near * Count(b->WhitePawns & KingMoves[k]);
  }

  // Enemy men close to the king, weighted by the enemy's heavy pieces.
  BITBOARD near = b->BlackPieces & KingSafetyMask[k];
  if (near) {
    weak++;
    e.king_in_trouble = 1;
    const int divisor = ThreatDivisor(e.bthreat);
    for (; near; near &= near - 1) score += EvalWeights<S>::Scale(PieceVal[b->Squares[FirstPiece(near)] + 6] / divisor, F.king_crowd);
  }

  if (!(b->WhitePawns & FileMask[file]) && black_heavy) {
    score -= W.open_king_file;
    if (!(b->BlackPawns & FileMask[file])) score -= W.open_king_file;
  }

  if (sheltered) {
    score += W.sheltered;
    const bool king_side = file >= 5;
    const BITBOARD f1 = king_side ? FileHMask : FileAMask;  // examined first
    const BITBOARD f2 = king_side ? FileGMask : FileBMask;
    e.wkingside = f1 | f2;
    if (e.bmaj > 1) {
      for (BITBOARD f : {f1, f2}) {
        if (b->WhitePawns & f) continue;
        weak++;
        score -= W.missing_shield;
        if (!(e.AllPawns & f)) score -= W.missing_shield;
      }
      if (Count(b->WhitePawns & (king_side ? ksw : qsw)) <= 1) {
        if (king_side) weak++;
        // A fianchetto holds unless the enemy bishop of the holes' colour is
        // there and our own bishop is not.
        const bool fianchetto =
            king_side ? (b->WhitePawns & Bit('g', 3)) &&
                            (!(b->BlackBishops & WhiteMask) || (b->WhiteBishops & Bit('g', 2)))
                      : (b->WhitePawns & Bit('b', 3)) &&
                            (!(b->BlackBishops & BlackMask) || (b->WhiteBishops & Bit('b', 2)));
        if (!fianchetto) {
          if (!king_side) weak++;
          score -= W.advanced_shield * e.bstrength *
                   AdvancedShield(b->WhitePawns & e.wkingside, true);
        }
      }
    }
    score -= W.pawn_storm * Count(b->BlackPawns & (king_side ? FilesFGH : FilesABC) & Ranks234);
    if (weak && (b->WhiteQueens & (king_side ? FilesABC : FilesFGH))) score -= W.queen_away;
  }
  return score;
}

template <class S>
S BlackKing(const Board *b, EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();
  const auto &F = EvalWeights<S>::F();
  const int k = e.bksq;
  const int row = k >> 3, file = k & 7;
  const int stage = b->gamestage;
  const bool white_heavy = b->WhiteRooks | b->WhiteQueens;
  S score = 0;
  int weak = 0;
  bool sheltered = false;

  if (SnugSqs & Mask[k]) score -= W.snug_king;

  if (row == 0) {
    if ((b->All & EscapeSqsB[file]) == EscapeSqsB[file]) score += W.no_escape;
    if (stage <= 1 && (file == 3 || file == 4)) {
      // Unlike White's, the uncastled term only comes with both rights, the
      // lost-castling term lacks it, and the open-wing test is not nested.
      const int rights = b->castle & 12;
      if (rights == 12) {
        score += W.uncastled;
      } else if (rights == 0) {
        score += W.lost_castling * e.whqueen + W.lost_castling + W.lost_castling_base;
      } else {
        const bool king_side = rights == 4;
        score += W.one_right_left;
        if (Count(b->BlackPawns & (king_side ? ksb : qsb)) <= 1) score += W.one_right_left;
        if (king_side ? !WingClosed(e, FileGMask, FileHMask) : !WingClosed(e, FileAMask, FileBMask))
          score += W.one_right_left;
      }
    } else if ((file >= 4 && file <= 6 && (b->BlackRooks & kr_trapb)) ||
               (file >= 1 && file <= 3 && (b->BlackRooks & qr_trapb))) {
      const bool king_side = file >= 4;
      const BITBOARD f1 = king_side ? FileGMask : FileAMask;
      const BITBOARD f2 = king_side ? FileHMask : FileBMask;
      if (stage >= 2) {
        score += W.shut_in_rook_late;
      } else if (b->castle & 12) {
        score += W.shut_in_rook;
      } else {
        score += LostCastling<S>(e.whqueen);
        weak++;
      }
      // Unlike White's, a missing shield pawn here counts no weakness.
      if (white_heavy && (!(b->BlackPawns & f1) || !(b->BlackPawns & f2))) {
        score += W.missing_shield;
        if (!WingClosed(e, f1, f2)) score += W.missing_shield;
      }
    } else {
      sheltered = true;
    }
  } else {
    weak++;
    if (stage <= 1) score += LostCastling<S>(e.whqueen);
    // Unlike White's, the farther the king has walked the larger the term.
    if (!(Mask[k] & (Bit('a', 7) | Bit('b', 7) | Bit('g', 7) | Bit('h', 7))))
      score += W.king_up_base + W.king_up_row * row;
    score -= W.cover_far * Count(b->BlackPawns & KingSafetyMask[k] & ~KingMoves[k]);
    score -= W.cover_near * Count(b->BlackPawns & KingMoves[k]);
  }

  BITBOARD near = b->WhitePieces & KingSafetyMask[k];
  if (near) {
    weak++;
    e.king_in_trouble = 1;
    const int divisor = ThreatDivisor(e.wthreat);
    for (; near; near &= near - 1) score += EvalWeights<S>::Scale(PieceVal[b->Squares[FirstPiece(near)] + 6] / divisor, F.king_crowd);
  }

  if (!(b->BlackPawns & FileMask[file]) && white_heavy) {
    score += W.open_king_file;
    if (!(b->WhitePawns & FileMask[file])) score += W.open_king_file;
  }

  if (sheltered) {
    score -= W.sheltered;
    const bool king_side = file >= 5;
    const BITBOARD f1 = king_side ? FileHMask : FileAMask;
    const BITBOARD f2 = king_side ? FileGMask : FileBMask;
    e.bkingside = f1 | f2;
    if (e.wmaj > 1) {
      for (BITBOARD f : {f1, f2}) {
        if (b->BlackPawns & f) continue;
        weak++;
        score += W.missing_shield;
        if (!(e.AllPawns & f)) score += W.missing_shield;
      }
      if (Count(b->BlackPawns & (king_side ? ksb : qsb)) <= 1) {
        weak++;
        const bool fianchetto =
            king_side ? (b->BlackPawns & Bit('g', 6)) &&
                            (!(b->WhiteBishops & BlackMask) || (b->BlackBishops & Bit('g', 7)))
                      : (b->BlackPawns & Bit('b', 6)) &&
                            (!(b->WhiteBishops & WhiteMask) || (b->BlackBishops & Bit('b', 7)));
        if (!fianchetto)
          score += W.advanced_shield * e.wstrength *
                   AdvancedShield(b->BlackPawns & e.bkingside, false);
      }
    }
    score += W.pawn_storm * Count(b->WhitePawns & (king_side ? FilesFGH : FilesABC) & Ranks567);
    if (weak && (b->BlackQueens & (king_side ? FilesABC : FilesFGH))) score += W.queen_away;
  }
  return score;
}

}  // namespace


template <class S>
S KingSafety(const Board *b, EvalInfo &e) {
  e.wkingside = e.bkingside = 0;
  e.king_in_trouble = 0;
  S score = 0;
  if (b->BlackMaterial > ATTACK_MATERIAL) score += WhiteKing<S>(b, e);
  if (b->WhiteMaterial > ATTACK_MATERIAL) score += BlackKing<S>(b, e);
  return score;
}

template int KingSafety<int>(const Board *b, EvalInfo &e);
template PhaseScore KingSafety<PhaseScore>(const Board *b, EvalInfo &e);
template EvalTrace KingSafety<EvalTrace>(const Board *b, EvalInfo &e);
