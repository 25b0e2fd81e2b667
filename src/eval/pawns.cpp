// Pawn structure, White minus Black, walked file by file from a to h. Rooks
// on files without own pawns are scored on the way, one file late, because a
// file is only known to be pawnless once it has been walked.
#include "eval/pawns.h"

#include "board/board.h"
#include "board/tables.h"
#include "eval/control.h"
#include "eval/eval.h"
#include "eval/king.h"

namespace {

constexpr int NO_PAWNS = 25;
constexpr int DOUBLED = 6;        // per pawn on a doubled file
constexpr int ISOLATED = 6;       // per pawn
constexpr int BLOCKED = 2;
constexpr int PHALANX = 6;
constexpr int ONE_DEFENDER = 6;
constexpr int TWO_DEFENDERS = 3;
constexpr int ADVANCE = 2;        // per row, pawns away from the king's wing
constexpr int ISLAND = 20;
constexpr int CENTRE_PAWN = 5;
constexpr int NO_CENTRE_PAWN = 6;
constexpr int UNMOVED_CENTRE = 8;
// Rooks on files without own pawns.
constexpr int OPEN_FILE_ROOK = 24;
constexpr int HALF_OPEN_FILE_ROOK = 6;
constexpr int ROOKS_TOGETHER = 35;
// Passed pawns from stage 3 on.
constexpr int ROOK_BEHIND = 19;
constexpr int KING_NEAR = 33;
constexpr int KING_NEARER = 15;
constexpr int PASSER_BLOCKED = 6;
constexpr int CONNECTED_DEFENDED = 10;  // per row advanced
constexpr int CONNECTED_AHEAD = 5;
constexpr int PASSER_ADVANCE = 6;

constexpr BITBOARD Bit(char file, int rank) { return BITBOARD{1} << (8 * (8 - rank) + (file - 'a')); }

// Bit f set when file f holds a man of the set.
unsigned FilesOf(BITBOARD set) {
  set |= set >> 32;
  set |= set >> 16;
  set |= set >> 8;
  return static_cast<unsigned>(set & 0xFF);
}

// Groups of adjacent occupied files.
int Islands(unsigned files) { return std::popcount(files & ~(files << 1)); }

// +1 for a light square (row + column even), -1 for a dark one.
int SquareColour(int sq) { return (((sq >> 3) ^ sq) & 1) ? -1 : 1; }

// Rooks of one side on a file without own pawns, from that side's view.
int RookFile(BITBOARD rooks, BITBOARD enemy_pawns, BITBOARD file) {
  if (!(rooks & file)) return 0;
  const int c = Count(rooks & file);
  int score = (enemy_pawns & file) ? HALF_OPEN_FILE_ROOK * c : OPEN_FILE_ROOK * c;
  if (c >= 2) score += ROOKS_TOGETHER;
  return score;
}

int WhitePawn(const Board *b, int s) {
  const int row = s >> 3;
  const int advance = 7 - row;
  const BITBOARD own = b->WhitePawns;
  int score = 0;
  const bool blocked = s >= 8 && (b->All & Mask[s - 8]);
  if (blocked) score -= BLOCKED;
  if (own & Phalanx[s]) {
    score += PHALANX;
  } else {
    const BITBOARD defenders = own & ProtectedW[s];  // two squares at most
    if (defenders) score += (defenders & (defenders - 1)) ? TWO_DEFENDERS : ONE_DEFENDER;
  }
  if (!(wkingside & Mask[s])) score -= ADVANCE * advance;

  if (b->gamestage >= 3 && (PassedMask & Mask[s])) {
    if ((b->WhiteRooks | b->WhiteQueens) & FileDownMask[s]) score += ROOK_BEHIND;
    if (Distance[wksq][s] == 1 && wksq != s - 8) score += KING_NEAR;
    if (Distance[bksq][s] == 1) score -= KING_NEAR;
    if (Distance[wksq][s] < Distance[bksq][s]) score += KING_NEARER;
    if (blocked) score -= PASSER_BLOCKED;
    if (own & Connected[s])
      score += (own & PP_ConnectedW[s] ? CONNECTED_DEFENDED : CONNECTED_AHEAD) * advance;
    score += PASSER_ADVANCE * advance;
  }
  return score;
}

int BlackPawn(const Board *b, int s) {
  const int row = s >> 3;
  const int advance = row;
  const BITBOARD own = b->BlackPawns;
  int score = 0;
  const bool blocked = s < 56 && (b->All & Mask[s + 8]);
  if (blocked) score += BLOCKED;
  if (own & Phalanx[s]) {
    score -= PHALANX;
  } else {
    const BITBOARD defenders = own & ProtectedB[s];
    if (defenders) score -= (defenders & (defenders - 1)) ? TWO_DEFENDERS : ONE_DEFENDER;
  }
  if (!(bkingside & Mask[s])) score += ADVANCE * advance;

  if (b->gamestage >= 3 && (PassedMask & Mask[s])) {
    if ((b->BlackRooks | b->BlackQueens) & FileUpMask[s]) score -= ROOK_BEHIND;
    if (Distance[wksq][s] == 1) score += KING_NEAR;
    if (Distance[bksq][s] == 1 && bksq != s + 8) score -= KING_NEAR;
    if (Distance[bksq][s] < Distance[wksq][s]) score -= KING_NEARER;
    if (blocked) score += PASSER_BLOCKED;
    if (own & Connected[s])
      score -= (own & PP_ConnectedB[s] ? CONNECTED_DEFENDED : CONNECTED_AHEAD) * advance;
    score -= PASSER_ADVANCE * advance;
  }
  return score;
}

}  // namespace

int npw;

int ScorePawns(const Board *b) {
  const BITBOARD wp = b->WhitePawns, bp = b->BlackPawns;
  int score = 0;
  npw = 0;
  if (!wp) score -= NO_PAWNS;
  if (!bp) score += NO_PAWNS;

  const unsigned wfiles = FilesOf(wp), bfiles = FilesOf(bp);
  for (int f = 0; f < 8; f++) {
    const BITBOARD file = FileMask[f];
    const bool w_prev_empty = f == 0 || !(wfiles & (1u << (f - 1)));
    const bool b_prev_empty = f == 0 || !(bfiles & (1u << (f - 1)));
    const bool w_next_empty = f == 7 || !(wfiles & (1u << (f + 1)));
    const bool b_next_empty = f == 7 || !(bfiles & (1u << (f + 1)));

    // White.
    int nW = 0;
    for (BITBOARD set = wp & file; set; set &= set - 1, nW++) {
      const int s = FirstPiece(set);
      score += WhitePawn(b, s);
      npw += SquareColour(s);
    }
    if (nW >= 2) score -= DOUBLED * nW;
    if (nW == 0 && f == 7) score += RookFile(b->WhiteRooks, bp, file);
    if (w_prev_empty) {
      if (f > 0) score += RookFile(b->WhiteRooks, bp, FileMask[f - 1]);
      if (w_next_empty) score -= ISOLATED * nW;
    }

    // Black.
    int nB = 0;
    for (BITBOARD set = bp & file; set; set &= set - 1, nB++) {
      const int s = FirstPiece(set);
      score += BlackPawn(b, s);
      npw += SquareColour(s);
    }
    if (nB >= 2) score += DOUBLED * nB;
    if (nB == 0 && f == 7) score -= RookFile(b->BlackRooks, wp, file);
    if (b_prev_empty) {
      if (f > 0) score -= RookFile(b->BlackRooks, wp, FileMask[f - 1]);
      if (b_next_empty) score += ISOLATED * nB;
    }
  }

  score += ISLAND * (Islands(bfiles) - Islands(wfiles));

  if (b->gamestage <= 1) {
    const bool wd = wp & FileDMask, we = wp & FileEMask;
    if (wd) score += CENTRE_PAWN;
    if (we) score += CENTRE_PAWN;
    if (!wd && !we) score -= NO_CENTRE_PAWN;
    const bool bd = bp & FileDMask, be = bp & FileEMask;
    if (bd) score -= CENTRE_PAWN;
    if (be) score -= CENTRE_PAWN;
    if (!bd && !be) score += NO_CENTRE_PAWN;
  }

  if (wp & (Bit('d', 2) | Bit('e', 2))) score -= UNMOVED_CENTRE;
  if (bp & (Bit('d', 7) | Bit('e', 7))) score += UNMOVED_CENTRE;
  return score;
}
