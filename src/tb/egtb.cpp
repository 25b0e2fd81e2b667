// Our tablebase probing component over the Gaviota library.
//
// A table is one Gaviota file ("kqkr.gtb.cp4": the first side's men after
// the first 'k', the second side's after the second). Gaviota files hold
// both sides to move and the library itself finds a table with the colours
// exchanged, so the component only has to describe tables, pack positions
// into indices and unpack them again for the library.
//
// Index layout: six bits per man, a1 = 0, the first side's king first,
// then its pawns, knights, bishops, rooks, queens, then the second side's
// king and men in the same order; the first man sits in the highest bits.
// The last two men are the low twelve bits, so one cache entry holds every
// placement of those two men with the others fixed.
#include "tb/egtb.h"

#include <gtb-probe.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- data

CTbDesc rgtbdDesc[TB_MAX_TABLES];
int ctbRegistered = 0;

CTbCache *ptbcTbCache = nullptr;
int ctbcTbCache = 0;
CTbCache *ptbcHead = nullptr;

namespace {

constexpr int16_t TB_CACHE_NOT_READ = INT16_MIN;  // no value uses it
constexpr size_t GTB_CACHE_BYTES = 1 << 20;       // the library's own block cache
constexpr int GTB_WDL_FRACTION = 0;               // only distances are probed

// Material code -> table number, open addressing; 0 marks a free slot.
constexpr int MATERIAL_SLOTS = 1024;
int16_t materialTable[MATERIAL_SLOTS];

const char **gtbPaths = nullptr;
int gtbScheme = tb_CP4;
bool gtbStarted = false;

// File endings by compression scheme, indexed by the library's scheme number.
constexpr std::array<const char *, 5> SCHEME_ENDING = {
    ".gtb", ".gtb.cp1", ".gtb.cp2", ".gtb.cp3", ".gtb.cp4"};

constexpr unsigned char GTB_PIECE[TB_KINDS] = {tb_PAWN, tb_KNIGHT, tb_BISHOP, tb_ROOK,
                                               tb_QUEEN};

// Base-4 code of a material signature; -1 when a count cannot be in a table.
int MaterialCode(const int *counts) {
  int code = 0;
  for (int i = 2 * TB_KINDS - 1; i >= 0; i--) {
    if (counts[i] < 0 || counts[i] > TB_MAX_OF_KIND) return -1;
    code = code * 4 + counts[i];
  }
  return code;
}

int MaterialSlot(int code) {
  return static_cast<int>((static_cast<uint32_t>(code) * 40503u >> 8) & (MATERIAL_SLOTS - 1));
}

int FindMaterial(const int *counts) {
  const int code = MaterialCode(counts);
  if (code < 0) return 0;
  for (int slot = MaterialSlot(code);; slot = (slot + 1) & (MATERIAL_SLOTS - 1)) {
    const int t = materialTable[slot];
    if (t == 0) return 0;
    if (MaterialCode(rgtbdDesc[t].counts) == code) return t;
  }
}

void AddMaterial(int t) {
  int slot = MaterialSlot(MaterialCode(rgtbdDesc[t].counts));
  while (materialTable[slot] != 0) slot = (slot + 1) & (MATERIAL_SLOTS - 1);
  materialTable[slot] = static_cast<int16_t>(t);
}

// Packs the men the table has into an index; squares are mirrored between
// the ranks when the colours are exchanged, so pawns keep their direction.
INDEX PackIndex(const CTbDesc &d, const square *first, const square *second, int invert) {
  const square flip = invert ? 56 : 0;
  INDEX index = 0;
  const square *men[2] = {first, second};
  for (int s = 0; s < 2; s++) {
    index = (index << 6) | ((men[s][TB_KING_SLOT] & 63) ^ flip);
    for (int kind = 0; kind < TB_KINDS; kind++) {
      for (int i = 0; i < d.counts[s * TB_KINDS + kind]; i++) {
        index = (index << 6) | ((men[s][kind * TB_MAX_OF_KIND + i] & 63) ^ flip);
      }
    }
  }
  return index;
}

// One index function per table number: the function itself knows its table.
template <int T>
INDEX CalcIndexOf(const square *psqFirst, const square *psqSecond, square, int fInvert) {
  return PackIndex(rgtbdDesc[T], psqFirst, psqSecond, fInvert);
}

template <size_t... T>
constexpr std::array<PfnCalcIndex, TB_MAX_TABLES> MakeIndexFunctions(std::index_sequence<T...>) {
  return {&CalcIndexOf<static_cast<int>(T)>...};
}

constexpr std::array<PfnCalcIndex, TB_MAX_TABLES> INDEX_FUNCTIONS =
    MakeIndexFunctions(std::make_index_sequence<TB_MAX_TABLES>{});

// Reads a file name of the form k<men>k<men><ending> into d; false when
// it is no table this component can describe.
bool ParseTableName(const std::string &name, const char *ending, CTbDesc &d) {
  const size_t endLen = strlen(ending);
  if (name.size() <= endLen || name.compare(name.size() - endLen, endLen, ending) != 0) {
    return false;
  }
  const std::string stem = name.substr(0, name.size() - endLen);
  if (stem.size() >= sizeof d.name || stem.empty() || stem[0] != 'k') return false;
  d = CTbDesc{};
  int side = -1;
  for (char c : stem) {
    int kind = -1;
    switch (c) {
      case 'k': side++; break;
      case 'p': kind = 0; break;
      case 'n': kind = 1; break;
      case 'b': kind = 2; break;
      case 'r': kind = 3; break;
      case 'q': kind = 4; break;
      default: return false;
    }
    if (side > 1) return false;
    if (kind >= 0 && ++d.counts[side * TB_KINDS + kind] > TB_MAX_OF_KIND) return false;
  }
  if (side != 1) return false;
  d.men = 2;
  for (int count : d.counts) d.men += count;
  if (d.men > TB_MAX_MEN) return false;
  memcpy(d.name, stem.c_str(), stem.size() + 1);
  d.symmetric = memcmp(d.counts, d.counts + TB_KINDS, sizeof(int) * TB_KINDS) == 0;
  d.present[0] = d.present[1] = 1;
  return true;
}

std::vector<std::string> SplitPaths(const char *path) {
  std::vector<std::string> dirs;
  std::string cur;
  for (const char *p = path; *p; p++) {
    if (*p == ';' || *p == ',') {
      if (!cur.empty()) dirs.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) dirs.push_back(cur);
  return dirs;
}

std::vector<std::string> ListFiles(const std::string &dir) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // An empty file (a download that never started) would crash the library.
    std::error_code fec;
    if (it->is_regular_file(fec) && it->file_size(fec) > 0 && !fec) {
      names.push_back(it->path().filename().string());
    }
  }
  return names;
}

// The library reads one compression scheme at a time: the default cp4 when
// any such file is there, otherwise the scheme with the most files.
int ChooseScheme(const std::vector<std::vector<std::string>> &files) {
  int found[SCHEME_ENDING.size()] = {};
  CTbDesc probe;
  for (const auto &names : files) {
    for (const auto &name : names) {
      for (size_t s = 0; s < SCHEME_ENDING.size(); s++) {
        if (ParseTableName(name, SCHEME_ENDING[s], probe)) found[s]++;
      }
    }
  }
  if (found[tb_CP4] > 0) return tb_CP4;
  int best = tb_CP4;
  for (int s : {tb_CP1, tb_CP2, tb_CP3, tb_UNCOMPRESSED}) {
    if (found[s] > found[best]) best = s;
  }
  return best;
}

void StopLibrary() {
  if (gtbStarted) {
    tbcache_done();
    tb_done();
    gtbStarted = false;
  }
  if (gtbPaths) gtbPaths = tbpaths_done(gtbPaths);
}

// Unpacks the index into the library's square and piece lists (kings
// first, each list ended by its "none" entry) and converts the library's
// winner and plies to mate into the value convention. Positions no table
// can hold (two men on a square, a pawn on the first or last rank) are
// refused before the library sees them.
int ReadValue(const CTbDesc &d, int side, INDEX index) {
  unsigned sq[2][TB_MAX_MEN + 1];
  unsigned char pc[2][TB_MAX_MEN + 1];
  int n[2] = {0, 0};
  int shift = 6 * d.men;
  uint64_t seen = 0;
  for (int s = 0; s < 2; s++) {
    for (int kind = -1; kind < TB_KINDS; kind++) {
      const int count = kind < 0 ? 1 : d.counts[s * TB_KINDS + kind];
      for (int i = 0; i < count; i++) {
        shift -= 6;
        const unsigned at = static_cast<unsigned>(index >> shift) & 63;
        const bool pawn = kind == 0;
        if (seen >> at & 1) return TB_UNKNOWN;
        if (pawn && (at < 8 || at >= 56)) return TB_UNKNOWN;
        seen |= uint64_t{1} << at;
        sq[s][n[s]] = at;
        pc[s][n[s]] = kind < 0 ? static_cast<unsigned char>(tb_KING) : GTB_PIECE[kind];
        n[s]++;
      }
    }
    sq[s][n[s]] = tb_NOSQUARE;
    pc[s][n[s]] = tb_NOPIECE;
  }

  unsigned info = tb_UNKNOWN, plies = 0;
  const int ok = tb_probe_hard(static_cast<unsigned>(side), tb_NOSQUARE, tb_NOCASTLE, sq[0], sq[1],
                               pc[0], pc[1], &info, &plies);
  if (!ok) return TB_UNKNOWN;
  if (info == tb_DRAW) return 0;
  if (info != tb_WMATE && info != tb_BMATE) return TB_UNKNOWN;
  if (plies > 2u * TB_MATE_IN_1 - 2) return TB_UNKNOWN;
  const int winner = info == tb_WMATE ? 0 : 1;
  const int p = static_cast<int>(plies);
  // The winner moves on the odd plies: a win in n moves takes 2n - 1 plies,
  // a loss in n moves 2n.
  if (winner == side) return TB_MATE_IN_1 + 1 - (p + 1) / 2;
  return TB_LOST_IN_0 + p / 2;
}

void MoveToFront(CTbCache *e) {
  if (e == ptbcHead) return;
  if (e->pPrev) e->pPrev->pNext = e->pNext;
  if (e->pNext) e->pNext->pPrev = e->pPrev;
  e->pPrev = nullptr;
  e->pNext = ptbcHead;
  if (ptbcHead) ptbcHead->pPrev = e;
  ptbcHead = e;
}

// The cache entry for a table, side and chunk of indices, taking over the
// least recently used entry when none holds it; null without a cache.
CTbCache *CacheEntry(int iTb, int side, INDEX chunk) {
  if (!ptbcTbCache || ctbcTbCache <= 0 || !ptbcHead) return nullptr;
  CTbCache *last = nullptr;
  for (CTbCache *e = ptbcHead; e; e = e->pNext) {
    if (e->iTb == iTb && e->side == side && e->chunk == chunk) {
      MoveToFront(e);
      return e;
    }
    last = e;
  }
  last->iTb = iTb;
  last->side = side;
  last->chunk = chunk;
  std::fill(std::begin(last->values), std::end(last->values), TB_CACHE_NOT_READ);
  MoveToFront(last);
  return last;
}

}  // namespace

// ---------------------------------------------------------------- entry points

int IInitializeTb(const char *path) {
  StopLibrary();
  for (int t = 0; t < TB_MAX_TABLES; t++) rgtbdDesc[t] = CTbDesc{};
  ctbRegistered = 0;
  std::fill(std::begin(materialTable), std::end(materialTable), int16_t{0});
  VTbClearCache();
  if (!path) return 0;

  const std::vector<std::string> dirs = SplitPaths(path);
  std::vector<std::vector<std::string>> files;
  for (const auto &dir : dirs) files.push_back(ListFiles(dir));
  const int scheme = ChooseScheme(files);

  // Register each material once, remembering the directories that hold tables.
  std::vector<const std::string *> used;
  int largest = 0;
  for (size_t i = 0; i < dirs.size(); i++) {
    bool any = false;
    for (const auto &name : files[i]) {
      CTbDesc d;
      if (!ParseTableName(name, SCHEME_ENDING[scheme], d)) continue;
      if (FindMaterial(d.counts) != 0 || ctbRegistered + 1 >= TB_MAX_TABLES) continue;
      const int t = ++ctbRegistered;
      d.calcIndex[0] = d.calcIndex[1] = INDEX_FUNCTIONS[t];
      rgtbdDesc[t] = d;
      AddMaterial(t);
      if (d.men > largest) largest = d.men;
      any = true;
    }
    if (any) used.push_back(&dirs[i]);
  }
  if (ctbRegistered == 0) return 0;

  gtbPaths = tbpaths_init();
  for (const std::string *dir : used) {
    if (gtbPaths) gtbPaths = tbpaths_add(gtbPaths, dir->c_str());
  }
  if (gtbPaths) {
    gtbScheme = scheme;
    tb_init(0, gtbScheme, gtbPaths);
    gtbStarted = true;
    tbcache_init(GTB_CACHE_BYTES, GTB_WDL_FRACTION);
  }
  if (!gtbStarted || tb_availability() == 0) {
    StopLibrary();
    for (int t = 0; t <= ctbRegistered; t++) rgtbdDesc[t] = CTbDesc{};
    ctbRegistered = 0;
    std::fill(std::begin(materialTable), std::end(materialTable), int16_t{0});
    return 0;
  }
  return largest;
}

void VTbCloseFiles() {
  // A restart closes every file the library holds; it reopens them on demand.
  if (gtbStarted) {
    tb_restart(0, gtbScheme, gtbPaths);
    tbcache_flush();
  }
}

void VTbClearCache() {
  if (!ptbcTbCache || ctbcTbCache <= 0) {
    ptbcHead = nullptr;
    return;
  }
  for (int i = 0; i < ctbcTbCache; i++) {
    CTbCache &e = ptbcTbCache[i];
    e.iTb = 0;
    e.side = 0;
    e.chunk = 0;
    e.pPrev = i > 0 ? &ptbcTbCache[i - 1] : nullptr;
    e.pNext = i + 1 < ctbcTbCache ? &ptbcTbCache[i + 1] : nullptr;
  }
  ptbcHead = &ptbcTbCache[0];
}

int IDescFindFromCounters(const int *counts) {
  if (!counts) return 0;
  const int t = FindMaterial(counts);
  if (t != 0) return t;
  int swapped[2 * TB_KINDS];
  for (int i = 0; i < TB_KINDS; i++) {
    swapped[i] = counts[TB_KINDS + i];
    swapped[TB_KINDS + i] = counts[i];
  }
  return -FindMaterial(swapped);
}

int FRegisteredFun(int iTb, int side) {
  if (iTb < 1 || iTb > ctbRegistered || side < 0 || side > 1) return 0;
  const CTbDesc &d = rgtbdDesc[iTb];
  return d.present[d.symmetric ? 0 : side];
}

int L_TbtProbeTable(int iTb, int side, INDEX index) {
  if (!FRegisteredFun(iTb, side)) return TB_UNKNOWN;
  const CTbDesc &d = rgtbdDesc[iTb];
  if (index >> (6 * d.men)) return TB_UNKNOWN;
  CTbCache *e = CacheEntry(iTb, side, index >> TB_CACHE_SLOT_BITS);
  if (!e) return ReadValue(d, side, index);
  int16_t &slot = e->values[index & (TB_CACHE_SLOTS - 1)];
  if (slot == TB_CACHE_NOT_READ) slot = static_cast<int16_t>(ReadValue(d, side, index));
  return slot;
}
