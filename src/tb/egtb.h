// Our endgame tablebase probing component: it registers the Gaviota tables
// of a directory, describes each table by its material, turns a position
// into an index within its table and looks the index up, answering in the
// distance-to-mate value convention below. The Gaviota library reads and
// decompresses the files; this unit adds the table descriptors, the index
// functions and a cache of looked-up values in a block handed over by the
// caller.
//
// Squares here run a1 = 0 to h8 = 63. A side's men are passed as an array
// of TB_MEN_SLOTS squares: 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11 rooks,
// 12-14 queens, 15 the king. Only as many slots of a kind are read as the
// table has men of that kind.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- constants

typedef unsigned int square;
typedef uint64_t INDEX;

constexpr int TB_MEN_SLOTS = 16;
constexpr int TB_KING_SLOT = 15;
constexpr int TB_KINDS = 5;            // pawns, knights, bishops, rooks, queens
constexpr int TB_MAX_OF_KIND = 3;      // slots per kind in a men array
constexpr int TB_MAX_MEN = 5;          // kings included, as far as Gaviota goes
constexpr int TB_MAX_TABLES = 256;     // table numbers 1 .. TB_MAX_TABLES - 1
constexpr square TB_NO_EP = 127;       // no en-passant square

// Values of L_TbtProbeTable, from the side to move's view: a win in n moves
// is TB_MATE_IN_1 + 1 - n, a loss in n moves (n = 0: already mated) is
// TB_LOST_IN_0 + n, a draw 0, and TB_UNKNOWN when the value is not there.
constexpr int TB_UNKNOWN = 32767;
constexpr int TB_MATE_IN_1 = 32766;
constexpr int TB_LOST_IN_0 = -32766;

// The cache: 2 MB divided into 253 entries is what the program hands over;
// each entry holds the values of TB_CACHE_SLOTS neighbouring indices of
// one table and side.
constexpr int TB_CACHE_BYTES = 2097152;
constexpr int TB_CACHE_ENTRIES = 253;
constexpr int TB_CACHE_SLOT_BITS = 12;
constexpr int TB_CACHE_SLOTS = 1 << TB_CACHE_SLOT_BITS;

// ---------------------------------------------------------------- records

// Position index within a table, from the men of the side playing the
// table's first (White) role, the other side's men, the en-passant square
// and whether the colours are exchanged (the first array then holds
// Black's men).
typedef INDEX (*PfnCalcIndex)(const square *psqFirst, const square *psqSecond,
                              square sqEnP, int fInvert);

struct CTbDesc {
  char name[16];                  // file stem, e.g. "kqkr"
  int counts[2 * TB_KINDS];       // first side's P N B R Q, then the second's
  int men;                        // kings included
  int present[2];                 // data for White / Black to move is there
  int symmetric;                  // one side's data serves both
  PfnCalcIndex calcIndex[2];      // per side to move
};

struct CTbCache {
  CTbCache *pNext;                // towards less recently used
  CTbCache *pPrev;
  int iTb;                        // table number, 0 when empty
  int side;
  INDEX chunk;                    // index >> TB_CACHE_SLOT_BITS
  int16_t values[TB_CACHE_SLOTS]; // INT16_MIN until looked up
};

static_assert(TB_CACHE_ENTRIES * sizeof(CTbCache) <= TB_CACHE_BYTES,
              "the cache block holds every entry");

// ---------------------------------------------------------------- globals

extern CTbDesc rgtbdDesc[TB_MAX_TABLES];  // entry 0 unused
extern int ctbRegistered;                 // tables 1 .. ctbRegistered

// The cache the caller hands over: the block, its entry count and the head
// of the most-recently-used list. With no block every probe reads the table.
extern CTbCache *ptbcTbCache;
extern int ctbcTbCache;
extern CTbCache *ptbcHead;

// ---------------------------------------------------------------- functions

// Registers the tables found in path (directories separated by ';' or ',');
// returns the largest number of men covered, 0 when none. A file the
// library would read that is damaged is reported ("Gaviota table FILE is
// damaged (WHY) - not used") and its table left out; the blocks of a
// Huffman-coded (cp1) table are checked so on its first probe.
int IInitializeTb(const char *path);

// Releases the library's open files and its own buffers.
void VTbCloseFiles();

// Marks every entry of the handed-over cache empty.
void VTbClearCache();

// Table covering the material (first side's P N B R Q, then the second's):
// t > 0, -t when only the table with the colours exchanged exists, 0 none.
int IDescFindFromCounters(const int *counts);

// Whether table t has data for side to move (a table whose data serves
// both sides answers from its first side's entry).
int FRegisteredFun(int iTb, int side);

// The value of the position with index in table t, side to move side.
int L_TbtProbeTable(int iTb, int side, INDEX index);
