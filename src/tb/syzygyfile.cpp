// The layout follows the library's reader step by step (its table set-up,
// its pair-table set-up, its block decoder and its position encoder), so
// that every offset computed here is the one the library will compute.
//
// A file, from its fifth byte: per sub-table (one without pawns, four with,
// by the leading pawn's file) the order and piece bytes, a nibble each per
// side to move stored; then per sub-table its pair-compression header (block
// size, index spacing, block count, code lengths, code offsets, symbol
// table); for a distance file its value maps; then every sub-table's block
// index, every one's block-length table, and every one's 64-byte-aligned
// blocks of Huffman-coded symbols.
#include "tb/syzygyfile.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int MAX_MEN = 7;
constexpr uint32_t MAX_SYMBOLS = 4096;  // the library stops the program on more
constexpr int MAX_EXPANSION = 255;      // a symbol's length beyond its first value, kept in a byte
constexpr uint32_t LEAF_MARK = 0xfff;   // a symbol with this right half is a stored value
constexpr int WDL_CODES = 5;            // loss, blessed loss, draw, cursed win, win
constexpr int MAX_CODE_BITS = 32;       // the decoder refills 32 bits while up to 64 are held
constexpr int MAX_INDEX_BITS = 31;      // the decoder keeps an index offset in an int
constexpr int MAX_BLOCK_BITS = 31;
constexpr uint8_t CONSTANT_TABLE = 0x80;
constexpr uint8_t DTZ_MAPPED = 2, DTZ_WIDE_MAP = 16;
constexpr int DTZ_MAPS = 4;
// Encoded sizes of the first men of a pawnless table: both kings alone, or
// any three men.
constexpr size_t KK_PLACEMENTS = 462, THREE_PLACEMENTS = 31332;
// The bytes the decoder may read from a block's start: the first eight,
// then four for every 32 bits of codes, at most MAX_CODE_BITS bits for each
// of a block's up to 65536 values. A block nearer the end than this is
// decoded here to see how far it really reads.
constexpr size_t MAX_BLOCK_READ = 8 + 4 * (65536ull * MAX_CODE_BITS / 32);
// Work limits for a damaged file whose index walks or last blocks would
// take long to follow; a table file never comes near them.
constexpr uint64_t WALK_STEPS_PER_ENTRY = 4;
constexpr uint64_t TAIL_STEPS = uint64_t{1} << 24;

struct Material {
  const int *counts;  // by piece code
  int men = 0;
  bool symmetric = true, pawns = false, kingsOnly = false;
  int leading = 0, other = 0;  // the library's pawn counts: the leading side's first
};

// One compressed sub-table as the library sets it up.
struct Pairs {
  bool constant = false;
  uint8_t flags = 0;
  size_t tbSize = 0;
  int blockBits = 0, indexBits = 0, minLen = 0, maxLen = 0;
  uint32_t realBlocks = 0, blocks = 0, symbols = 0;
  size_t codeOffsets = 0, symbolTable = 0;
  size_t indexAt = 0, lengthsAt = 0, dataAt = 0;
  size_t indexBytes = 0, lengthBytes = 0, dataBytes = 0;
  uint32_t largestValue = 0;
  std::vector<uint64_t> base;
  std::vector<int> expansion;
};

struct File {
  const uint8_t *data;
  size_t size;
  bool Has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  uint32_t U16(size_t at) const { return data[at] | data[at + 1] << 8; }
  uint32_t U32(size_t at) const {
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
           static_cast<uint32_t>(data[at + 3]) << 24;
  }
  uint64_t BigEndian(size_t at, int bytes) const {
    uint64_t v = 0;
    for (int i = 0; i < bytes; i++) v = v << 8 | data[at + i];
    return v;
  }
};

// n over k, 0 when k > n.
size_t Choose(int n, int k) {
  if (k > n || n < 0) return 0;
  size_t f = 1, l = 1;
  for (int i = 0; i < k; i++) {
    f *= static_cast<size_t>(n - i);
    l *= static_cast<size_t>(i + 1);
  }
  return f / l;
}

// Placements of `pawns` leading pawns with the first on file `file` (a-d):
// the library numbers the 24 squares of files a-d, ranks 2-7, so that the
// square of file f on rank r + 2 counts 47 - 12 f - 2 r.
size_t LeadingPawnPlacements(int pawns, int file) {
  size_t s = 0;
  for (int r = 0; r < 6; r++) s += Choose(47 - 12 * file - 2 * r, pawns - 1);
  return s;
}

Material Describe(const int counts[SYZYGY_PIECE_CODES]) {
  Material m;
  m.counts = counts;
  int single = 0;
  for (int c = 0; c < SYZYGY_PIECE_CODES; c++) {
    m.men += counts[c];
    single += counts[c] == 1;
  }
  for (int t = 1; t <= 5; t++) m.symmetric = m.symmetric && counts[t] == counts[t + 8];
  m.pawns = counts[1] > 0 || counts[9] > 0;
  m.kingsOnly = !m.pawns && single == 2;
  m.leading = counts[1];
  m.other = counts[9];
  if (counts[9] && (!counts[1] || counts[1] > counts[9])) std::swap(m.leading, m.other);
  return m;
}

// The order and piece bytes of one sub-table and side (shift 0 or 4): the
// men must come in runs of one piece code each, a run as long as the
// material has of that code, the pawns that the encoder places first
// (both kings, for a table of kings and like men) in front. Sets the
// number of positions the encoder gives.
const char *PieceBytes(const File &f, size_t at, int shift, int file, const Material &m,
                       size_t *tbSize) {
  const bool morePawns = m.pawns && m.other > 0;
  if (!f.Has(at, static_cast<size_t>(m.men) + 1 + morePawns))
    return "its piece bytes run past its end";
  int pieces[MAX_MEN];
  for (int i = 0; i < m.men; i++) pieces[i] = (f.data[at + 1 + morePawns + i] >> shift) & 0x0f;
  const int order = (f.data[at] >> shift) & 0x0f;
  const int order2 = morePawns ? (f.data[at + 1] >> shift) & 0x0f : 0x0f;

  bool seen[SYZYGY_PIECE_CODES] = {};
  for (int i = 0; i < m.men;) {
    const int c = pieces[i];
    if (m.counts[c] == 0 || seen[c]) return "its piece bytes do not match its material";
    int j = i;
    while (j < m.men && pieces[j] == c) j++;
    if (j - i != m.counts[c]) return "its piece bytes do not match its material";
    seen[c] = true;
    i = j;
  }
  if (m.pawns) {
    const int lead = pieces[0];
    if ((lead & 7) != 1 || m.counts[lead] != m.leading)
      return "its piece bytes do not match its material";
    if (morePawns && pieces[m.leading] != (lead ^ 8))
      return "its piece bytes do not match its material";
  } else if (m.kingsOnly && (m.counts[pieces[0]] != 1 || m.counts[pieces[1]] != 1)) {
    return "its piece bytes do not match its material";
  }

  // The encoder's groups and factors, in the order the file gives.
  int norm[MAX_MEN] = {};
  int k = norm[0] = m.pawns ? m.leading : m.kingsOnly ? 2 : 3;
  if (morePawns) {
    norm[k] = m.other;
    k += norm[k];
  }
  for (int i = k; i < m.men; i += norm[i]) {
    for (int j = i; j < m.men && pieces[j] == pieces[i]; j++) norm[i]++;
  }
  int free = 64 - k;
  size_t size = 1;
  bool first = false, second = false;
  for (int i = 0; k < m.men || i == order || i == order2; i++) {
    if (i == order) {
      size *= m.pawns       ? LeadingPawnPlacements(norm[0], file)
              : m.kingsOnly ? KK_PLACEMENTS
                            : THREE_PLACEMENTS;
      first = true;
    } else if (i == order2) {
      size *= Choose(48 - norm[0], norm[norm[0]]);
      second = true;
    } else {
      size *= Choose(free, norm[k]);
      free -= norm[k];
      k += norm[k];
    }
  }
  if (!first || (morePawns && !second)) return "its order bytes are wrong";
  *tbSize = size;
  return nullptr;
}

// The symbols: each a stored value or a pair of other symbols, every pair
// leading down to stored values within the byte the library keeps a
// symbol's length in; a win/draw/loss value is one of the five codes.
const char *Symbols(const File &f, Pairs *p, bool dtz) {
  const uint32_t n = p->symbols;
  std::vector<uint32_t> left(n), right(n);
  for (uint32_t s = 0; s < n; s++) {
    const uint8_t *w = f.data + p->symbolTable + 3 * s;
    right[s] = static_cast<uint32_t>(w[2]) << 4 | w[1] >> 4;
    left[s] = (w[1] & 0x0f) << 8 | w[0];
    if (right[s] == LEAF_MARK) {
      const uint32_t value = dtz ? left[s] : w[0];
      if (!dtz && value >= WDL_CODES) return "a stored value is not a result";
      p->largestValue = std::max(p->largestValue, value);
    } else if (left[s] >= n || right[s] >= n) {
      return "its symbol table is wrong";
    }
  }
  // Lengths, depth first without recursion: -2 not seen, -1 on the way.
  p->expansion.assign(n, -2);
  std::vector<uint32_t> stack;
  for (uint32_t s = 0; s < n; s++) {
    if (p->expansion[s] != -2) continue;
    stack.push_back(s);
    while (!stack.empty()) {
      const uint32_t t = stack.back();
      if (right[t] == LEAF_MARK) {
        p->expansion[t] = 0;
        stack.pop_back();
        continue;
      }
      p->expansion[t] = -1;
      bool ready = true;
      for (const uint32_t c : {left[t], right[t]}) {
        if (p->expansion[c] == -1) return "its symbol table is wrong";
        if (p->expansion[c] == -2) {
          stack.push_back(c);
          ready = false;
        }
      }
      if (!ready) continue;
      const int len = p->expansion[left[t]] + p->expansion[right[t]] + 1;
      if (len > MAX_EXPANSION) return "its symbol table is wrong";
      p->expansion[t] = len;
      stack.pop_back();
    }
  }
  return nullptr;
}

// The canonical Huffman code: the decoder finds a code's length as the
// first level whose base the code reaches, and its symbol as that level's
// offset plus the code's distance from the base; every code the 64-bit
// window can hold must name a symbol of the table.
const char *Codes(const File &f, Pairs *p) {
  const int h = p->maxLen - p->minLen + 1;
  std::vector<uint32_t> offset(h);
  for (int i = 0; i < h; i++) offset[i] = f.U16(p->codeOffsets + 2 * i);
  p->base.assign(h, 0);
  for (int i = h - 2; i >= 0; i--) p->base[i] = (p->base[i + 1] + offset[i] - offset[i + 1]) / 2;
  for (int i = 0; i < h; i++) p->base[i] <<= 64 - (p->minLen + i);
  uint64_t below = 0;  // the least base of the shorter levels: codes here lie under it
  for (int i = 0; i < h; i++) {
    if (i > 0 && below == 0) break;
    const uint64_t high = i == 0 ? ~uint64_t{0} : below - 1;
    if (p->base[i] <= high) {
      const uint64_t span = (high - p->base[i]) >> (64 - (p->minLen + i));
      if (offset[i] >= p->symbols || span >= p->symbols - offset[i])
        return "its Huffman codes are wrong";
    }
    below = i == 0 ? p->base[0] : std::min(below, p->base[i]);
  }
  return nullptr;
}

// One pair-compression header at *at (advanced past it); with `deep` also
// its symbols and codes.
const char *ReadPairs(const File &f, size_t *at, size_t tbSize, bool dtz, bool deep, Pairs *p) {
  const size_t o = *at;
  if (!f.Has(o, 2)) return "its tables run past its end";
  p->flags = f.data[o];
  p->tbSize = tbSize;
  if (p->flags & CONSTANT_TABLE) {
    p->constant = true;
    if (!dtz && f.data[o + 1] >= WDL_CODES) return "a stored value is not a result";
    *at = o + 2;
    return nullptr;
  }
  if (!f.Has(o, 12)) return "its tables run past its end";
  p->blockBits = f.data[o + 1];
  p->indexBits = f.data[o + 2];
  p->realBlocks = f.U32(o + 4);
  p->blocks = p->realBlocks + f.data[o + 3];
  p->maxLen = f.data[o + 8];
  p->minLen = f.data[o + 9];
  if (p->minLen < 1 || p->maxLen < p->minLen || p->maxLen > MAX_CODE_BITS)
    return "its Huffman codes are wrong";
  // The padded block count is a 32-bit sum in the library; wrapped, its
  // length table would end before the blocks it describes.
  if (p->indexBits < 1 || p->indexBits > MAX_INDEX_BITS || p->blockBits > MAX_BLOCK_BITS ||
      p->blocks < p->realBlocks)
    return "its block layout is wrong";
  const int h = p->maxLen - p->minLen + 1;
  p->codeOffsets = o + 10;
  if (!f.Has(o, 12 + 2 * static_cast<size_t>(h))) return "its tables run past its end";
  p->symbols = f.U16(o + 10 + 2 * h);
  if (p->symbols >= MAX_SYMBOLS) return "its symbol table is wrong";
  p->symbolTable = o + 12 + 2 * h;
  if (!f.Has(p->symbolTable, 3 * size_t{p->symbols})) return "its tables run past its end";
  *at = p->symbolTable + 3 * p->symbols + (p->symbols & 1);
  const size_t entries = (tbSize + (size_t{1} << p->indexBits) - 1) >> p->indexBits;
  p->indexBytes = 6 * entries;
  p->lengthBytes = 2 * size_t{p->blocks};
  p->dataBytes = size_t{p->realBlocks} << p->blockBits;
  if (!deep) return nullptr;
  if (const char *fault = Symbols(f, p, dtz)) return fault;
  return Codes(f, p);
}

// Every index entry names a block and an offset; from there the decoder
// walks the block lengths back or forward to the block holding each index
// of the entry's span. The walks of a span's first and last index bound
// all of its others.
const char *Walks(const File &f, const Pairs &p) {
  const size_t entries = p.indexBytes / 6;
  const uint64_t limit = WALK_STEPS_PER_ENTRY * (entries + p.blocks) + 64;
  uint64_t steps = 0;
  const int64_t half = int64_t{1} << (p.indexBits - 1);
  const size_t span = size_t{1} << p.indexBits;
  for (size_t e = 0; e < entries; e++) {
    const uint32_t start = f.U32(p.indexAt + 6 * e);
    const int64_t shift = static_cast<int64_t>(f.U16(p.indexAt + 6 * e + 4)) - half;
    const size_t last = std::min((e + 1) * span, p.tbSize) - 1 - e * span;
    for (const int64_t lit0 : {shift, shift + static_cast<int64_t>(last)}) {
      int64_t lit = lit0;
      uint32_t block = start;
      while (lit < 0) {
        if (block == 0 || block > p.blocks || ++steps > limit) return "its block index is wrong";
        block--;
        lit += f.U16(p.lengthsAt + 2 * size_t{block}) + 1;
      }
      for (;;) {
        if (block >= p.blocks || steps > limit) return "its block index is wrong";
        const uint32_t length = f.U16(p.lengthsAt + 2 * size_t{block});
        if (lit <= length) break;
        lit -= length + 1;
        block++;
        steps++;
      }
      if (block >= p.realBlocks) return "its block index is wrong";
    }
  }
  return nullptr;
}

// The blocks near the file's end: each decoded as the library would for
// the last value it holds, the furthest it can read, to see that its bit
// stream ends inside the file.
const char *Tails(const File &f, const Pairs &p) {
  uint64_t steps = 0;
  size_t first = 0;
  if (f.size > MAX_BLOCK_READ && f.size - MAX_BLOCK_READ > p.dataAt)
    first = (f.size - MAX_BLOCK_READ - p.dataAt) >> p.blockBits;
  for (size_t b = first; b < p.realBlocks; b++) {
    const uint32_t values = f.U16(p.lengthsAt + 2 * b);
    size_t at = p.dataAt + (b << p.blockBits);
    if (f.Has(at, 8 + 4 * (size_t{values} * p.maxLen / 32))) continue;
    if (!f.Has(at, 8)) return "its last blocks run past its end";
    uint64_t code = f.BigEndian(at, 8);
    at += 8;
    int held = 0;  // bits of `code` already used
    int lit = static_cast<int>(values);
    for (;;) {
      if (++steps > TAIL_STEPS) return "its last blocks cannot be followed";
      int l = 0;
      while (code < p.base[l]) l++;
      const int len = p.minLen + l;
      const uint32_t sym =
          f.U16(p.codeOffsets + 2 * l) + static_cast<uint32_t>((code - p.base[l]) >> (64 - len));
      if (lit < p.expansion[sym] + 1) break;
      lit -= p.expansion[sym] + 1;
      code <<= len;
      held += len;
      if (held >= 32) {
        held -= 32;
        if (!f.Has(at, 4)) return "its last blocks run past its end";
        code |= f.BigEndian(at, 4) << held;
        at += 4;
      }
    }
  }
  return nullptr;
}

}  // namespace

const char *SyzygyStructureFault(const uint8_t *data, size_t size,
                                 const int counts[SYZYGY_PIECE_CODES], bool dtz, bool deep) {
  const File f{data, size};
  const Material m = Describe(counts);
  if (m.men < 3 || m.men > MAX_MEN || !f.Has(0, 5)) return "its header is wrong";
  // A table of two unlike sides stores both sides to move; the library
  // reads the second without looking.
  const bool split = !dtz && (data[4] & 0x01);
  if (!dtz && !m.symmetric && !split) return "its header is wrong";

  const int tables = m.pawns ? 4 : 1;
  const int sides = split ? 2 : 1;
  size_t tbSize[4][2] = {};
  size_t at = 5;
  for (int t = 0; t < tables; t++) {
    for (int s = 0; s < sides; s++) {
      if (const char *fault = PieceBytes(f, at, 4 * s, t, m, &tbSize[t][s])) return fault;
    }
    at += m.men + 1 + (m.pawns && m.other > 0);
  }
  at += at & 1;

  Pairs pairs[4][2];
  for (int t = 0; t < tables; t++) {
    for (int s = 0; s < sides; s++) {
      if (const char *fault = ReadPairs(f, &at, tbSize[t][s], dtz, deep, &pairs[t][s]))
        return fault;
    }
  }

  // A distance file's maps from stored values to distances, four per
  // sub-table (one per result), of bytes or of 16-bit words.
  const size_t maps = at;
  uint32_t mapIndex[4][DTZ_MAPS] = {};
  for (int t = 0; dtz && t < tables; t++) {
    const uint8_t flags = pairs[t][0].flags;
    if (!(flags & DTZ_MAPPED)) continue;
    if (flags & DTZ_WIDE_MAP) at += at & 1;
    for (int i = 0; i < DTZ_MAPS; i++) {
      const size_t word = flags & DTZ_WIDE_MAP ? 2 : 1;
      if (!f.Has(at, word)) return "its value maps run past its end";
      mapIndex[t][i] = static_cast<uint16_t>(at + 1 - maps);
      at += word + word * (word == 2 ? f.U16(at) : data[at]);
    }
  }
  if (dtz) at += at & 1;

  // The index tables, the length tables, then the blocks, in that order.
  for (int part = 0; part < 3; part++) {
    for (int t = 0; t < tables; t++) {
      for (int s = 0; s < sides; s++) {
        Pairs &p = pairs[t][s];
        if (part == 2) at = (at + 63) & ~size_t{63};
        size_t &where = part == 0 ? p.indexAt : part == 1 ? p.lengthsAt : p.dataAt;
        const size_t bytes = part == 0 ? p.indexBytes : part == 1 ? p.lengthBytes : p.dataBytes;
        where = at;
        if (!f.Has(at, bytes)) return "its tables run past its end";
        at += bytes;
      }
    }
  }

  for (int t = 0; deep && t < tables; t++) {
    if (dtz && (pairs[t][0].flags & DTZ_MAPPED)) {
      const size_t word = pairs[t][0].flags & DTZ_WIDE_MAP ? 2 : 1;
      for (int i = 0; i < DTZ_MAPS; i++) {
        // The library indexes the map in words from its byte offset.
        if (!f.Has(maps + word * (size_t{mapIndex[t][i]} + pairs[t][0].largestValue), word))
          return "its value maps run past its end";
      }
    }
    for (int s = 0; s < sides; s++) {
      const Pairs &p = pairs[t][s];
      if (p.constant) continue;
      if (const char *fault = Walks(f, p)) return fault;
      if (const char *fault = Tails(f, p)) return fault;
    }
  }
  return nullptr;
}
