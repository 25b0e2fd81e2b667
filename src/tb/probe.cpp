// Starts the tablebase component and turns a Board into its notation and
// its values into the search's mate scale.
#include "tb/probe.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "board/bits.h"
#include "board/tables.h"
#include "tb/egtb.h"

int LargestTB = 0;

namespace {

void *cacheBlock = nullptr;  // handed to the component; lives for the run
// The component's caches (material lookup, decoded blocks) are shared by
// every searching thread: one probe at a time.
std::mutex ProbeLock;

// Enters the men of one kind in ascending Board square order (a1 = 0
// numbering) and stores their number; slots past the third stay untouched,
// the count still shows them and no table matches it.
void EnterMen(BITBOARD set, square *men, int kind, int *count) {
  int n = 0;
  while (set) {
    const int sq = FirstPiece(set);
    set &= set - 1;
    if (n < TB_MAX_OF_KIND) men[kind * TB_MAX_OF_KIND + n] = static_cast<square>(Flip[sq]);
    n++;
  }
  *count = n;
}

}  // namespace

void InitialiseTB() {
  printf("Checking for Tablebase Files\n");
  LargestTB = IInitializeTb(TB_PATH);
  if (LargestTB == 0) return;

  if (!cacheBlock) cacheBlock = malloc(TB_CACHE_BYTES);
  if (!cacheBlock) {
    printf("Not Enough memory for EGTBs!\n");
    LargestTB = 0;
    return;
  }
  printf("Including %d-man Endgame Table Bases\n", LargestTB);

  VTbCloseFiles();
  ptbcHead = nullptr;
  ptbcTbCache = static_cast<CTbCache *>(cacheBlock);
  ctbcTbCache = TB_CACHE_ENTRIES;
  VTbClearCache();
}

int ProbeEGTB(Board *B, int *score, int ply) {
  if (Count(B->All) > LargestTB) return 0;
  ThreadStats->TBProbes++;

  // The component's notation: per side pawns, knights, bishops, rooks,
  // queens, then the king; counts White's five kinds, then Black's.
  square wmen[TB_MEN_SLOTS] = {};
  square bmen[TB_MEN_SLOTS] = {};
  int counts[2 * TB_KINDS];
  EnterMen(B->WhitePawns, wmen, 0, &counts[0]);
  EnterMen(B->WhiteKnights, wmen, 1, &counts[1]);
  EnterMen(B->WhiteBishops, wmen, 2, &counts[2]);
  EnterMen(B->WhiteRooks, wmen, 3, &counts[3]);
  EnterMen(B->WhiteQueens, wmen, 4, &counts[4]);
  EnterMen(B->BlackPawns, bmen, 0, &counts[5]);
  EnterMen(B->BlackKnights, bmen, 1, &counts[6]);
  EnterMen(B->BlackBishops, bmen, 2, &counts[7]);
  EnterMen(B->BlackRooks, bmen, 3, &counts[8]);
  EnterMen(B->BlackQueens, bmen, 4, &counts[9]);
  wmen[TB_KING_SLOT] = static_cast<square>(Flip[B->WhiteKingSquare & 63]);
  bmen[TB_KING_SLOT] = static_cast<square>(Flip[B->BlackKingSquare & 63]);

  const std::lock_guard<std::mutex> hold(ProbeLock);
  int t = IDescFindFromCounters(counts);
  if (t == 0) return 0;

  // A table stored only with the colours exchanged is probed from the
  // other side's view, Black's men playing the first role.
  int side = B->side;
  const square *first = wmen;
  const square *second = bmen;
  int invert = 0;
  if (t < 0) {
    t = -t;
    side = 1 - side;
    first = bmen;
    second = wmen;
    invert = 1;
  }
  if (!FRegisteredFun(t, side)) return 0;

  // En passant is never passed: the position is looked up as if no
  // capture en passant were possible.
  const INDEX index = rgtbdDesc[t].calcIndex[side](first, second, TB_NO_EP, invert);
  const int v = L_TbtProbeTable(t, side, index);
  if (v == TB_UNKNOWN) return 0;

  // A win in n moves gives 32767 - n, a loss in n moves n - 32766: mate in
  // one at the root scores 4999999 as a mating move does in the search, and
  // a side already mated at ply p scores p - 5000000. A draw is 0 here,
  // not the personality's draw score.
  if (v > 0) {
    *score = 5000001 - ply - 2 * (32767 - v);
  } else if (v < 0) {
    *score = ply + 2 * v - 4934468;
  } else {
    *score = 0;
  }
  ThreadStats->TBHits++;
  return 1;
}
