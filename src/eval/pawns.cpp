// Pawn structure, White minus Black. What the pawns alone decide is kept in
// a small cache by pawn structure; what also depends on the pieces (blocked
// and passed pawns, the king's wing, rooks on files without own pawns) is
// scored afresh every time.
#include "eval/pawns.h"

#include <atomic>
#include <bit>
#include <type_traits>

#include "board/bits.h"
#include "board/tables.h"
#include "eval/taper.h"
#include "eval/network.h"
#include "eval/shared.h"

namespace {

constexpr int NO_PAWNS = 25;
// The weights are Terms (eval/shared.h): the pawn structure, rooks on files
// without own pawns, passed pawns from stage 3 on.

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
template <class S>
S RookFile(BITBOARD rooks, BITBOARD enemy_pawns, BITBOARD file) {
  const auto &W = EvalWeights<S>::T();
  if (!(rooks & file)) return 0;
  const int c = Count(rooks & file);
  S score = (enemy_pawns & file) ? W.half_open_file_rook * c : W.open_file_rook * c;
  if (c >= 2) score += W.rooks_together;
  return score;
}

// A passed pawn from stage 3 on: supported from behind, the kings' reach,
// blocked, connected, advanced.
template <class S>
S WhitePasser(const Board *b, int s, const EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();
  const int advance = 7 - (s >> 3);
  const BITBOARD own = b->WhitePawns;
  S score = W.passer_advance * advance;
  if ((b->WhiteRooks | b->WhiteQueens) & FileDownMask[s]) score += W.rook_behind;
  if (Distance[e.wksq][s] == 1 && e.wksq != s - 8) score += W.king_near;
  if (Distance[e.bksq][s] == 1) score -= W.king_near;
  if (Distance[e.wksq][s] < Distance[e.bksq][s]) score += W.king_nearer;
  if (s >= 8 && (b->All & Mask[s - 8])) score -= W.passer_blocked;
  if (own & Connected[s])
    score += (own & PP_ConnectedW[s] ? W.connected_defended : W.connected_ahead) * advance;
  return score;
}

template <class S>
S BlackPasser(const Board *b, int s, const EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();
  const int advance = s >> 3;
  const BITBOARD own = b->BlackPawns;
  S score = -W.passer_advance * advance;
  if ((b->BlackRooks | b->BlackQueens) & FileUpMask[s]) score -= W.rook_behind;
  if (Distance[e.wksq][s] == 1) score += W.king_near;
  if (Distance[e.bksq][s] == 1 && e.bksq != s + 8) score -= W.king_near;
  if (Distance[e.bksq][s] < Distance[e.wksq][s]) score -= W.king_nearer;
  if (s < 56 && (b->All & Mask[s + 8])) score += W.passer_blocked;
  if (own & Connected[s])
    score -= (own & PP_ConnectedB[s] ? W.connected_defended : W.connected_ahead) * advance;
  return score;
}

}  // namespace

// What the pawns alone decide, kept per pawn structure: the search meets
// the same few structures again and again.
template <class S>
struct PawnEntry {
  BITBOARD wp, bp;
  S score;   // phalanx, defenders, doubled, isolated, islands, unmoved centre
  S centre;  // centre pawns, counted in the first stages only
  int32_t npw;
  BITBOARD passed;  // pawns with no enemy pawn ahead on their own or a neighbouring file
};

namespace {

constexpr int PAWN_CACHE_BITS = 14;
constexpr int PAWN_CACHE_SIZE = 1 << PAWN_CACHE_BITS;

template <class S>
PawnEntry<S> *&CacheOf(EvalState &es);
template <>
PawnEntry<int> *&CacheOf<int>(EvalState &es) { return es.classic_pawns; }
template <>
PawnEntry<PhaseScore> *&CacheOf<PhaseScore>(EvalState &es) { return es.tapered_pawns; }

// A thread's cache holds the scores of the weights in force when it was
// last emptied. Changing the weights starts a new generation, and every
// thread empties its own cache when it next looks up or starts searching.
std::atomic<unsigned> CacheGeneration{0};

// No real position has a pawn on every square: an entry never filled.
template <class S>
void Empty(PawnEntry<S> *cache) {
  if (!cache) return;
  for (int i = 0; i < PAWN_CACHE_SIZE; i++) cache[i].wp = cache[i].bp = ~BITBOARD{0};
}

// Keeps the cache of kind S only, emptied when it is new or the weights
// changed since it was filled.
template <class S>
void Prepare(EvalState &es) {
  if constexpr (std::is_same_v<S, int>) {
    delete[] es.tapered_pawns;
    es.tapered_pawns = nullptr;
  } else {
    delete[] es.classic_pawns;
    es.classic_pawns = nullptr;
  }
  const unsigned generation = CacheGeneration.load(std::memory_order_relaxed);
  PawnEntry<S> *&cache = CacheOf<S>(es);
  if (!cache) {
    cache = new PawnEntry<S>[PAWN_CACHE_SIZE];
  } else if (es.seen == generation) {
    return;
  }
  Empty(cache);
  es.seen = generation;
}

template <class S>
PawnEntry<S> ScorePawnStructure(BITBOARD wp, BITBOARD bp) {
  const auto &W = EvalWeights<S>::T();
  const auto &F = EvalWeights<S>::F();
  PawnEntry<S> e{wp, bp, 0, 0, 0, 0};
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
  if (!wp) e.score -= EvalWeights<S>::Scale(NO_PAWNS, F.pawnless);
  if (!bp) e.score += EvalWeights<S>::Scale(NO_PAWNS, F.pawnless);
  for (BITBOARD set = wp; set; set &= set - 1) {
    const int s = FirstPiece(set);
    if (wp & Phalanx[s]) {
      e.score += W.phalanx;
    } else {
      const BITBOARD defenders = wp & ProtectedW[s];  // two squares at most
      if (defenders)
        e.score += (defenders & (defenders - 1)) ? W.two_defenders : W.one_defender;
    }
    e.npw += SquareColour(s);
  }
  for (BITBOARD set = bp; set; set &= set - 1) {
    const int s = FirstPiece(set);
    if (bp & Phalanx[s]) {
      e.score -= W.phalanx;
    } else {
      const BITBOARD defenders = bp & ProtectedB[s];
      if (defenders)
        e.score -= (defenders & (defenders - 1)) ? W.two_defenders : W.one_defender;
    }
    e.npw += SquareColour(s);
  }
  const unsigned wfiles = FilesOf(wp), bfiles = FilesOf(bp);
  for (int f = 0; f < 8; f++) {
    const unsigned neighbours = (f > 0 ? 1u << (f - 1) : 0) | (f < 7 ? 1u << (f + 1) : 0);
    const int nW = Count(wp & FileMask[f]), nB = Count(bp & FileMask[f]);
    if (nW >= 2) e.score -= W.doubled * nW;
    if (nB >= 2) e.score += W.doubled * nB;
    if (!(wfiles & neighbours)) e.score -= W.isolated * nW;
    if (!(bfiles & neighbours)) e.score += W.isolated * nB;
  }
  e.score += W.island * (Islands(bfiles) - Islands(wfiles));
  if (wp & (Bit('d', 2) | Bit('e', 2))) e.score -= W.unmoved_centre;
  if (bp & (Bit('d', 7) | Bit('e', 7))) e.score += W.unmoved_centre;

  const bool wd = wp & FileDMask, we = wp & FileEMask;
  if (wd) e.centre += W.centre_pawn;
  if (we) e.centre += W.centre_pawn;
  if (!wd && !we) e.centre -= W.no_centre_pawn;
  const bool bd = bp & FileDMask, be = bp & FileEMask;
  if (bd) e.centre -= W.centre_pawn;
  if (be) e.centre -= W.centre_pawn;
  if (!bd && !be) e.centre += W.no_centre_pawn;
  return e;
}

// Rooks of one side on files without own pawns, from that side's view.
template <class S>
S RookFiles(BITBOARD rooks, unsigned own_files, BITBOARD enemy_pawns) {
  S score = 0;
  for (unsigned files = FilesOf(rooks) & ~own_files; files; files &= files - 1)
    score += RookFile<S>(rooks, enemy_pawns, FileMask[std::countr_zero(files)]);
  return score;
}

template <class S>
const PawnEntry<S> &LookUp(EvalState &es, BITBOARD wp, BITBOARD bp) {
  PawnEntry<S> *cache = CacheOf<S>(es);
  if (!cache || es.seen != CacheGeneration.load(std::memory_order_relaxed)) {
    Prepare<S>(es);
    cache = CacheOf<S>(es);
  }
  const uint64_t key = (wp * 0x9E3779B97F4A7C15ull) ^ (bp * 0xC2B2AE3D27D4EB4Full);
  PawnEntry<S> &e = cache[key >> (64 - PAWN_CACHE_BITS)];
  if (e.wp != wp || e.bp != bp) {
    // The lazy score asks for the passed pawns before the full evaluation
    // has ever run: the masks the structure is scored with must exist.
    if (firsttime) InitEval();
    e = ScorePawnStructure<S>(wp, bp);
  }
  return e;
}

// The trace is made afresh: it is scored once per position.
template <class S>
struct Structure {
  static const PawnEntry<S> &Of(EvalState &es, BITBOARD wp, BITBOARD bp) {
    return LookUp<S>(es, wp, bp);
  }
};
template <>
struct Structure<EvalTrace> {
  static PawnEntry<EvalTrace> Of(EvalState &, BITBOARD wp, BITBOARD bp) {
    if (firsttime) InitEval();
    return ScorePawnStructure<EvalTrace>(wp, bp);
  }
};

}  // namespace

EvalState::~EvalState() {
  delete[] classic_pawns;
  delete[] tapered_pawns;
  NetworkFree(network);
}

void ClearPawnCache() { ++CacheGeneration; }

void RefreshPawnCache(EvalState &es) {
  if (PERSON_ON(use_phase))
    Prepare<PhaseScore>(es);
  else
    Prepare<int>(es);
}

BITBOARD PassedPawns(EvalState &es, BITBOARD wp, BITBOARD bp) {
  // Every kind of entry finds the same passed pawns: ask the cache that is
  // kept, which is the one of the mode in force.
  return es.tapered_pawns ? LookUp<PhaseScore>(es, wp, bp).passed : LookUp<int>(es, wp, bp).passed;
}

template <class S>
S ScorePawns(EvalState &es, const Board *b, EvalInfo &e) {
  const auto &W = EvalWeights<S>::T();
  const BITBOARD wp = b->WhitePawns, bp = b->BlackPawns;
  const auto &entry = Structure<S>::Of(es, wp, bp);
  e.npw = entry.npw;
  S score = entry.score;
  if (b->gamestage <= 1) score += entry.centre;
  // Pawns with a man on the square ahead.
  score -= W.blocked * Count(wp & (b->All << 8));
  score += W.blocked * Count(bp & (b->All >> 8));
  // Pawns away from their king's wing, per row advanced.
  for (int r = 0; r < 8; ++r) {
    score -= W.advance * (7 - r) * Count(wp & ~e.wkingside & RankMask[r]);
    score += W.advance * r * Count(bp & ~e.bkingside & RankMask[r]);
  }
  if (b->gamestage >= 3) {
    for (BITBOARD set = wp & es.PassedMask; set; set &= set - 1) score += WhitePasser<S>(b, FirstPiece(set), e);
    for (BITBOARD set = bp & es.PassedMask; set; set &= set - 1) score += BlackPasser<S>(b, FirstPiece(set), e);
  }
  score += RookFiles<S>(b->WhiteRooks, FilesOf(wp), bp);
  score -= RookFiles<S>(b->BlackRooks, FilesOf(bp), wp);
  return score;
}

template int ScorePawns<int>(EvalState &es, const Board *b, EvalInfo &e);
template PhaseScore ScorePawns<PhaseScore>(EvalState &es, const Board *b, EvalInfo &e);
template EvalTrace ScorePawns<EvalTrace>(EvalState &es, const Board *b, EvalInfo &e);
