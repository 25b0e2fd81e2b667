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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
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

// ---------------------------------------------------------------- file checks
//
// The library opens every table of its list it finds at start-up and reads
// its block index; a probe then reads a block by that index into a fixed
// buffer and decodes it there. It checks none of it: a header giving a
// wrong index size makes it allocate what the header says, a short file
// leaves the index unread, and an index naming too few blocks, blocks out
// of order or larger than the buffer is followed as it stands. So the file
// the library would open for each table is checked first; when one fails,
// the library is given a directory of its own that links only the good
// ones, and the failing table is not used.

constexpr uint32_t GTB_BLOCK_POSITIONS = 16384;  // positions in one block, fixed by the library
constexpr size_t GTB_HEADER_BYTES = 40;          // ten 32-bit words; the ninth is the index's end
constexpr uint64_t GTB_MAX_ZIPPED = 65536;       // the library's buffer for one compressed block

// The library's index sizes: kings alone (462 placements), two and three
// like men, and pawn placements.
constexpr uint64_t KK_INDEX = 462, AA_INDEX = 2016, AAA_INDEX = 64 * 21 * 31;
constexpr uint64_t PP_INDEX = 576, PAWN_PAWN_INDEX = 24 * 48, PP48_INDEX = 1128, PPP48_INDEX = 8648;

// Positions per side to move in the library's table of this material, with
// the colours as the library names it; 0 when it names the material the
// other way round (or has no table of it).
uint64_t LibraryPositions(const int *counts) {
  const uint64_t S = 64;
  int wn = 0, bn = 0, kinds = 0;
  for (int k = 1; k < TB_KINDS; k++) {
    wn += counts[k];
    bn += counts[TB_KINDS + k];
    kinds += counts[k] > 0;
  }
  const int wp = counts[0], bp = counts[TB_KINDS];
  switch (2 + wn + bn + wp + bp) {
    case 3: return wp ? 24 * S * S : wn ? KK_INDEX * S : 0;
    case 4:
      if (wn == 1 && bn == 1) return KK_INDEX * S * S;
      if (wn == 2) return kinds == 1 ? KK_INDEX * AA_INDEX : KK_INDEX * S * S;
      if (wn == 1 && (bp == 1 || wp == 1)) return 24 * S * S * S;
      if (wp == 2) return PP_INDEX * S * S;
      if (wp == 1 && bp == 1) return PAWN_PAWN_INDEX * S * S;
      return 0;
    case 5:
      if (wn == 3)
        return kinds == 1   ? KK_INDEX * AAA_INDEX
               : kinds == 2 ? KK_INDEX * AA_INDEX * S
                            : KK_INDEX * S * S * S;
      if (wn == 2 && bn == 1) return kinds == 1 ? KK_INDEX * AA_INDEX * S : KK_INDEX * S * S * S;
      if (wn == 2 && (wp == 1 || bp == 1))
        return kinds == 1 ? 24 * AA_INDEX * S * S : 24 * S * S * S * S;
      if (wn == 1 && wp == 2) return PP_INDEX * S * S * S;
      if (wn == 1 && wp == 1 && bn == 1) return 24 * S * S * S * S;
      if (wp == 2 && bn == 1) return PP_INDEX * S * S * S;
      if (wn == 1 && wp == 1 && bp == 1) return PAWN_PAWN_INDEX * S * S * S;
      if (wp == 2 && bp == 1) return 24 * PP48_INDEX * S * S;
      if (wp == 3) return PPP48_INDEX * S * S;
      return 0;
    default: return 0;
  }
}

// A table the library knows: its file stem and positions per side.
struct LibraryTable {
  std::string stem;
  int counts[2 * TB_KINDS];
  uint64_t positions;
};

// The library's tables: its names spell the first side's men queens first,
// and of two lone men against each other the stronger is the first side's.
const std::vector<LibraryTable> &LibraryTables() {
  static const std::vector<LibraryTable> tables = [] {
    std::vector<LibraryTable> all;
    int c[2 * TB_KINDS] = {};
    const auto strongest = [&](int side) {
      for (int k = TB_KINDS - 1; k >= 0; k--) {
        if (c[side * TB_KINDS + k]) return k;
      }
      return -1;
    };
    // Every material of up to three men besides the kings, as base-4 digits.
    for (int code = 1; code < (1 << (2 * 2 * TB_KINDS)); code++) {
      int men = 0;
      for (int i = 0; i < 2 * TB_KINDS; i++) men += c[i] = (code >> (2 * i)) & 3;
      if (men > TB_MAX_MEN - 2) continue;
      const uint64_t positions = LibraryPositions(c);
      if (positions == 0) continue;
      const int w = strongest(0), b = strongest(1);
      if (men == 2 && b >= 1 && w >= 1 && w < b) continue;
      LibraryTable t{"", {}, positions};
      std::copy(c, c + 2 * TB_KINDS, t.counts);
      for (int side = 0; side < 2; side++) {
        t.stem += 'k';
        for (int k = TB_KINDS - 1; k >= 1; k--) t.stem.append(c[side * TB_KINDS + k], "pnbrq"[k]);
        t.stem.append(c[side * TB_KINDS], 'p');
      }
      all.push_back(t);
    }
    return all;
  }();
  return tables;
}

// Why the library cannot be given a compressed table file of `positions`
// positions per side, or nullptr; with `starts`, where each block starts
// and where the last ends.
const char *CompressedFault(const std::string &file, uint64_t positions,
                            std::vector<uint64_t> *starts = nullptr) {
  FILE *f = fopen(file.c_str(), "rb");
  if (!f) return "it cannot be opened";
  struct stat st {};
  const bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
  unsigned char head[GTB_HEADER_BYTES];
  const bool headed = regular && fread(head, 1, sizeof head, f) == sizeof head;
  const auto word = [](const unsigned char *p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  };
  const uint64_t blocks = 2 * (1 + (positions - 1) / GTB_BLOCK_POSITIONS);
  const char *fault = nullptr;
  if (!regular) {
    fault = "it is not a regular file";
  } else if (!headed || word(head + 8) != GTB_BLOCK_POSITIONS ||
             word(head + 32) != GTB_HEADER_BYTES + 4 * (blocks + 1) ||
             static_cast<uint64_t>(st.st_size) < GTB_HEADER_BYTES + 4 * (blocks + 1)) {
    fault = "its header is wrong";
  } else {
    std::vector<unsigned char> index(4 * (blocks + 1));
    if (fread(index.data(), 1, index.size(), f) != index.size()) fault = "its block index is wrong";
    uint64_t at = GTB_HEADER_BYTES + index.size();
    for (uint64_t b = 0; !fault && b <= blocks; b++) {
      const uint64_t start = word(&index[4 * b]);
      if (start < at || start - at > (b == 0 ? 0 : GTB_MAX_ZIPPED) || (b > 0 && start == at) ||
          start > static_cast<uint64_t>(st.st_size))
        fault = "its block index is wrong";
      at = start;
      if (starts) starts->push_back(start);
    }
  }
  fclose(f);
  return fault;
}

// The Huffman scheme (cp1) writes as many values as a block's first word
// says and reads its code tree and codes with no end in sight: each
// block must give its own count of values, and its tree, its deepest code
// times that count, must fit in the library's buffer. Read on a table's
// first probe: a block's first few hundred bytes, every block.
constexpr int HUFFMAN_NODES = 512;  // the library's tree, beyond which it gives up
constexpr int HUFFMAN_VALUE_BITS = 8;
constexpr size_t HUFFMAN_HEAD = 1 + 4;  // the scheme byte, then the count
constexpr size_t HUFFMAN_TREE_BYTES = (HUFFMAN_NODES * (1 + HUFFMAN_VALUE_BITS) + 7) / 8;

const char *HuffmanFault(const std::string &file, uint64_t positions) {
  std::vector<uint64_t> starts;
  if (const char *fault = CompressedFault(file, positions, &starts)) return fault;
  FILE *f = fopen(file.c_str(), "rb");
  if (!f) return "it cannot be opened";
  const uint64_t perSide = starts.size() / 2;
  const char *fault = nullptr;
  std::vector<unsigned char> head(HUFFMAN_HEAD + HUFFMAN_TREE_BYTES);
  for (size_t b = 0; !fault && b + 1 < starts.size(); b++) {
    const size_t z = static_cast<size_t>(starts[b + 1] - starts[b]);
    const size_t got = std::min(z, head.size());
    if (fseek(f, static_cast<long>(starts[b]), SEEK_SET) != 0 ||
        fread(head.data(), 1, got, f) != got || got < HUFFMAN_HEAD) {
      fault = "its blocks are wrong";
      break;
    }
    const uint64_t first = (b % perSide) * GTB_BLOCK_POSITIONS;
    const uint64_t values = std::min<uint64_t>(GTB_BLOCK_POSITIONS, positions - first);
    const uint64_t n =
        head[1] | head[2] << 8 | head[3] << 16 | static_cast<uint64_t>(head[4]) << 24;
    // The tree, depth first: a 1 bit and eight value bits for a leaf, a 0
    // bit and two subtrees for a node.
    const size_t bits = 8 * (got - HUFFMAN_HEAD);
    size_t at = 0;
    int nodes = 0, deepest = 1;
    std::vector<int> pending = {0};
    while (!fault && !pending.empty()) {
      const int depth = pending.back();
      pending.pop_back();
      if (++nodes > HUFFMAN_NODES || at >= bits) {
        fault = "its blocks are wrong";
        break;
      }
      const bool leaf = head[HUFFMAN_HEAD + at / 8] >> (at % 8) & 1;
      at++;
      if (leaf) {
        at += HUFFMAN_VALUE_BITS;
        deepest = std::max(deepest, depth);
      } else {
        pending.push_back(depth + 1);
        pending.push_back(depth + 1);
      }
    }
    if (!fault && (n != values || at > bits ||
                   at + n * static_cast<uint64_t>(deepest) > 8 * (GTB_MAX_ZIPPED - HUFFMAN_HEAD)))
      fault = "its blocks are wrong";
  }
  fclose(f);
  return fault;
}

// A Huffman table's blocks, checked on its first probe: by table number.
struct BlockCheck {
  std::string file;
  uint64_t positions = 0;
  bool pending = false;
};
BlockCheck gtbBlocks[TB_MAX_TABLES];

// Whether table t may be probed, its blocks checked first when they wait.
bool BlocksReady(int t) {
  BlockCheck &c = gtbBlocks[t];
  if (c.pending) {
    c.pending = false;
    if (const char *fault = HuffmanFault(c.file, c.positions)) {
      printf("Gaviota table %s is damaged (%s) - not used\n", c.file.c_str(), fault);
      // Both colourings of the material may be registered on the one file.
      for (int u = 1; u <= ctbRegistered; u++) {
        if (gtbBlocks[u].file != c.file) continue;
        gtbBlocks[u].pending = false;
        rgtbdDesc[u].present[0] = rgtbdDesc[u].present[1] = 0;
      }
    }
  }
  return rgtbdDesc[t].present[0] != 0;
}

// The library's own directory when a table had to be left out: links to
// the good files, removed with the library and at exit.
std::string gtbLinks;

void RemoveLinks() {
  if (gtbLinks.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(gtbLinks, ec);
  gtbLinks.clear();
}

// The directory of links to `files` (stem, file); empty when it cannot be made.
std::string MakeLinks(const std::vector<std::pair<std::string, std::string>> &files,
                      const char *ending) {
  static const bool cleanup = atexit(RemoveLinks) == 0;
  (void)cleanup;
  const char *tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/caldrix-gtb-XXXXXX";
  if (!mkdtemp(dir.data())) return "";
  gtbLinks = dir;
  for (const auto &[stem, file] : files) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::absolute(file, ec);
    if (ec || symlink(target.c_str(), (dir + "/" + stem + ending).c_str()) != 0) {
      RemoveLinks();
      return "";
    }
  }
  return dir;
}

void StopLibrary() {
  if (gtbStarted) {
    tbcache_done();
    tb_done();
    gtbStarted = false;
  }
  if (gtbPaths) gtbPaths = tbpaths_done(gtbPaths);
  RemoveLinks();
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
  for (int t = 0; t < TB_MAX_TABLES; t++) {
    rgtbdDesc[t] = CTbDesc{};
    gtbBlocks[t] = BlockCheck{};
  }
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

  // The file the library opens for each of its tables: the first of the
  // directories that holds one.
  std::vector<std::pair<std::string, std::string>> good;
  bool left = false;
  for (const LibraryTable &t : LibraryTables()) {
    std::string file;
    for (const std::string *dir : used) {
      const std::string name = *dir + "/" + t.stem + SCHEME_ENDING[scheme];
      if (FILE *f = fopen(name.c_str(), "rb")) {
        fclose(f);
        file = name;
        break;
      }
    }
    if (file.empty()) continue;
    const char *fault = scheme == tb_UNCOMPRESSED ? nullptr : CompressedFault(file, t.positions);
    int swapped[2 * TB_KINDS];
    std::copy(t.counts + TB_KINDS, t.counts + 2 * TB_KINDS, swapped);
    std::copy(t.counts, t.counts + TB_KINDS, swapped + TB_KINDS);
    const int tables[2] = {FindMaterial(t.counts), FindMaterial(swapped)};
    if (!fault) {
      good.emplace_back(t.stem, file);
      for (const int u : tables) {
        if (u > 0 && scheme == tb_CP1) gtbBlocks[u] = BlockCheck{file, t.positions, true};
      }
      continue;
    }
    printf("Gaviota table %s is damaged (%s) - not used\n", file.c_str(), fault);
    left = true;
    for (const int u : tables) {
      if (u > 0) rgtbdDesc[u].present[0] = rgtbdDesc[u].present[1] = 0;
    }
  }
  if (left) {
    largest = 0;
    for (int t = 1; t <= ctbRegistered; t++) {
      if (rgtbdDesc[t].present[0]) largest = std::max(largest, rgtbdDesc[t].men);
    }
  }
  std::string links;
  if (left) links = MakeLinks(good, SCHEME_ENDING[scheme]);

  gtbPaths = tbpaths_init();
  if (left && links.empty()) {
    // Without a directory of its own the library would read the damaged
    // files: no tables then.
    printf("Gaviota tables not used: no directory for the good ones could be made\n");
    good.clear();
  } else if (left) {
    if (gtbPaths) gtbPaths = tbpaths_add(gtbPaths, links.c_str());
  } else {
    for (const std::string *dir : used) {
      if (gtbPaths) gtbPaths = tbpaths_add(gtbPaths, dir->c_str());
    }
  }
  if (good.empty()) {
    StopLibrary();
    for (int t = 0; t <= ctbRegistered; t++) rgtbdDesc[t] = CTbDesc{};
    ctbRegistered = 0;
    std::fill(std::begin(materialTable), std::end(materialTable), int16_t{0});
    return 0;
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
  if (!FRegisteredFun(iTb, side) || !BlocksReady(iTb)) return TB_UNKNOWN;
  const CTbDesc &d = rgtbdDesc[iTb];
  if (index >> (6 * d.men)) return TB_UNKNOWN;
  CTbCache *e = CacheEntry(iTb, side, index >> TB_CACHE_SLOT_BITS);
  if (!e) return ReadValue(d, side, index);
  int16_t &slot = e->values[index & (TB_CACHE_SLOTS - 1)];
  if (slot == TB_CACHE_NOT_READ) slot = static_cast<int16_t>(ReadValue(d, side, index));
  return slot;
}
