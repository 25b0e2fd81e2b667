// Pawn structure, White minus Black. What the pawns alone decide is kept in
// a small cache by pawn structure; what also depends on the pieces (blocked
// and passed pawns, the king's wing, rooks on files without own pawns) is
// scored afresh every time.
#include "eval/pawns.h"

#include <atomic>
#include <bit>

#include "board/board.h"
#include "board/tables.h"
#include "eval/control.h"
#include "eval/eval.h"
#include "eval/king.h"

namespace {

constexpr int NO_PAWNS = 25;
// The weights are Terms (eval.h): the pawn structure, rooks on files
// without own pawns, passed pawns from stage 3 on.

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
  int score = (enemy_pawns & file) ? Terms.half_open_file_rook * c : Terms.open_file_rook * c;
  if (c >= 2) score += Terms.rooks_together;
  return score;
}

// A passed pawn from stage 3 on: supported from behind, the kings' reach,
// blocked, connected, advanced.
int WhitePasser(const Board *b, int s, const EvalInfo &e) {
  const int advance = 7 - (s >> 3);
  const BITBOARD own = b->WhitePawns;
  int score = Terms.passer_advance * advance;
  if ((b->WhiteRooks | b->WhiteQueens) & FileDownMask[s]) score += Terms.rook_behind;
  if (Distance[e.wksq][s] == 1 && e.wksq != s - 8) score += Terms.king_near;
  if (Distance[e.bksq][s] == 1) score -= Terms.king_near;
  if (Distance[e.wksq][s] < Distance[e.bksq][s]) score += Terms.king_nearer;
  if (s >= 8 && (b->All & Mask[s - 8])) score -= Terms.passer_blocked;
  if (own & Connected[s])
    score += (own & PP_ConnectedW[s] ? Terms.connected_defended : Terms.connected_ahead) * advance;
  return score;
}

int BlackPasser(const Board *b, int s, const EvalInfo &e) {
  const int advance = s >> 3;
  const BITBOARD own = b->BlackPawns;
  int score = -Terms.passer_advance * advance;
  if ((b->BlackRooks | b->BlackQueens) & FileUpMask[s]) score -= Terms.rook_behind;
  if (Distance[e.wksq][s] == 1) score += Terms.king_near;
  if (Distance[e.bksq][s] == 1 && e.bksq != s + 8) score -= Terms.king_near;
  if (Distance[e.bksq][s] < Distance[e.wksq][s]) score -= Terms.king_nearer;
  if (s < 56 && (b->All & Mask[s + 8])) score += Terms.passer_blocked;
  if (own & Connected[s])
    score -= (own & PP_ConnectedB[s] ? Terms.connected_defended : Terms.connected_ahead) * advance;
  return score;
}

// What the pawns alone decide, kept per pawn structure: the search meets
// the same few structures again and again.
struct PawnEntry {
  BITBOARD wp, bp;
  int32_t score;   // phalanx, defenders, doubled, isolated, islands, unmoved centre
  int32_t centre;  // centre pawns, counted in the first stages only
  int32_t npw;
  BITBOARD passed;  // pawns with no enemy pawn ahead on their own or a neighbouring file
};

constexpr int PAWN_CACHE_BITS = 14;
thread_local constinit PawnEntry PawnCache[1 << PAWN_CACHE_BITS]{};

// Each searching thread keeps a cache of its own. A thread's cache holds
// the scores of the weights in force when it was last emptied; emptying the
// caller's cache starts a new generation, and every other thread empties
// its own when it next starts searching.
std::atomic<unsigned> CacheGeneration{0};
thread_local constinit unsigned CacheSeen = ~0u;

// No real position has a pawn on every square: an entry never filled.
void EmptyCache() {
  for (PawnEntry &e : PawnCache) e.wp = e.bp = ~BITBOARD{0};
}

const bool kPawnCacheEmpty = [] {
  ClearPawnCache();
  return true;
}();

PawnEntry ScorePawnStructure(BITBOARD wp, BITBOARD bp) {
  PawnEntry e{wp, bp, 0, 0, 0, 0};
  // Per file the rearmost pawn of each side: the highest White pawn square
  // and the lowest Black pawn square. An enemy pawn beside a pawn does not
  // stop it; one ahead on its own or a neighbouring file does.
  int white_rear[8], black_rear[8];
  for (int f = 0; f < 8; ++f) {
    white_rear[f] = -1;
    black_rear[f] = 64;
  }
  for (BITBOARD set = wp; set; set &= set - 1) {
    const int s = FirstPiece(set);
    white_rear[s & 7] = s;
  }
  for (BITBOARD set = bp; set; set &= set - 1) {
    const int s = FirstPiece(set);
    if (black_rear[s & 7] == 64) black_rear[s & 7] = s;
  }
  for (BITBOARD set = wp; set; set &= set - 1) {
    const int s = FirstPiece(set);
    const int f = s & 7;
    if (black_rear[f] < s) continue;
    if (f > 0 && black_rear[f - 1] < s - 1) continue;
    if (f < 7 && black_rear[f + 1] < s + 1) continue;
    e.passed |= Mask[s];
  }
  for (BITBOARD set = bp; set; set &= set - 1) {
    const int s = FirstPiece(set);
    const int f = s & 7;
    if (white_rear[f] > s) continue;
    if (f > 0 && white_rear[f - 1] > s - 1) continue;
    if (f < 7 && white_rear[f + 1] > s + 1) continue;
    e.passed |= Mask[s];
  }
  if (!wp) e.score -= NO_PAWNS;
  if (!bp) e.score += NO_PAWNS;
  for (BITBOARD set = wp; set; set &= set - 1) {
    const int s = FirstPiece(set);
    if (wp & Phalanx[s]) {
      e.score += Terms.phalanx;
    } else {
      const BITBOARD defenders = wp & ProtectedW[s];  // two squares at most
      if (defenders)
        e.score += (defenders & (defenders - 1)) ? Terms.two_defenders : Terms.one_defender;
    }
    e.npw += SquareColour(s);
  }
  for (BITBOARD set = bp; set; set &= set - 1) {
    const int s = FirstPiece(set);
    if (bp & Phalanx[s]) {
      e.score -= Terms.phalanx;
    } else {
      const BITBOARD defenders = bp & ProtectedB[s];
      if (defenders)
        e.score -= (defenders & (defenders - 1)) ? Terms.two_defenders : Terms.one_defender;
    }
    e.npw += SquareColour(s);
  }
  const unsigned wfiles = FilesOf(wp), bfiles = FilesOf(bp);
  for (int f = 0; f < 8; f++) {
    const unsigned neighbours = (f > 0 ? 1u << (f - 1) : 0) | (f < 7 ? 1u << (f + 1) : 0);
    const int nW = Count(wp & FileMask[f]), nB = Count(bp & FileMask[f]);
    if (nW >= 2) e.score -= Terms.doubled * nW;
    if (nB >= 2) e.score += Terms.doubled * nB;
    if (!(wfiles & neighbours)) e.score -= Terms.isolated * nW;
    if (!(bfiles & neighbours)) e.score += Terms.isolated * nB;
  }
  e.score += Terms.island * (Islands(bfiles) - Islands(wfiles));
  if (wp & (Bit('d', 2) | Bit('e', 2))) e.score -= Terms.unmoved_centre;
  if (bp & (Bit('d', 7) | Bit('e', 7))) e.score += Terms.unmoved_centre;

  const bool wd = wp & FileDMask, we = wp & FileEMask;
  if (wd) e.centre += Terms.centre_pawn;
  if (we) e.centre += Terms.centre_pawn;
  if (!wd && !we) e.centre -= Terms.no_centre_pawn;
  const bool bd = bp & FileDMask, be = bp & FileEMask;
  if (bd) e.centre -= Terms.centre_pawn;
  if (be) e.centre -= Terms.centre_pawn;
  if (!bd && !be) e.centre += Terms.no_centre_pawn;
  return e;
}

// Rooks of one side on files without own pawns, from that side's view.
int RookFiles(BITBOARD rooks, unsigned own_files, BITBOARD enemy_pawns) {
  int score = 0;
  for (unsigned files = FilesOf(rooks) & ~own_files; files; files &= files - 1)
    score += RookFile(rooks, enemy_pawns, FileMask[std::countr_zero(files)]);
  return score;
}

const PawnEntry &LookUp(BITBOARD wp, BITBOARD bp) {
  const uint64_t key = (wp * 0x9E3779B97F4A7C15ull) ^ (bp * 0xC2B2AE3D27D4EB4Full);
  PawnEntry &e = PawnCache[key >> (64 - PAWN_CACHE_BITS)];
  if (e.wp != wp || e.bp != bp) {
    // The lazy score asks for the passed pawns before the full evaluation
    // has ever run: the masks the structure is scored with must exist.
    if (firsttime) InitEval();
    e = ScorePawnStructure(wp, bp);
  }
  return e;
}

}  // namespace

void ClearPawnCache() {
  EmptyCache();
  CacheSeen = ++CacheGeneration;
}

void RefreshPawnCache() {
  const unsigned generation = CacheGeneration.load(std::memory_order_relaxed);
  if (CacheSeen == generation) return;
  EmptyCache();
  CacheSeen = generation;
}

BITBOARD PassedPawns(BITBOARD wp, BITBOARD bp) { return LookUp(wp, bp).passed; }

int ScorePawns(const Board *b, EvalInfo &e) {
  const BITBOARD wp = b->WhitePawns, bp = b->BlackPawns;
  const PawnEntry &entry = LookUp(wp, bp);
  e.npw = entry.npw;
  int score = entry.score;
  if (b->gamestage <= 1) score += entry.centre;
  // Pawns with a man on the square ahead.
  score -= Terms.blocked * Count(wp & (b->All << 8));
  score += Terms.blocked * Count(bp & (b->All >> 8));
  // Pawns away from their king's wing, per row advanced.
  for (int r = 0; r < 8; ++r) {
    score -= Terms.advance * (7 - r) * Count(wp & ~e.wkingside & RankMask[r]);
    score += Terms.advance * r * Count(bp & ~e.bkingside & RankMask[r]);
  }
  if (b->gamestage >= 3) {
    for (BITBOARD set = wp & PassedMask; set; set &= set - 1) score += WhitePasser(b, FirstPiece(set), e);
    for (BITBOARD set = bp & PassedMask; set; set &= set - 1) score += BlackPasser(b, FirstPiece(set), e);
  }
  score += RookFiles(b->WhiteRooks, FilesOf(wp), bp);
  score -= RookFiles(b->BlackRooks, FilesOf(bp), wp);
  return score;
}
