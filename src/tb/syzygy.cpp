// Syzygy tables: our own check of the files the library will read, the
// table of materials found, and the conversions between the engine's board
// and moves and the library's.
//
// The library as Debian builds it has no locks of its own (it maps a file
// on its first probe), so every call into it holds ProbeLock.
//
// Its tb_init has the name of the Gaviota library's start-up function, and
// the program links both: the dynamic linker binds the name to the Gaviota
// one. So this unit never calls tb_init by name (nor tb_free, which calls
// it) but looks the library's own up in the library itself.
#include "tb/syzygy.h"

#include <tbprobe.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "moves/checks.h"
#include "moves/moves.h"
#include "tb/syzygyfile.h"

namespace {

void PrintLine(const char *line) {
  printf("%s\n", line);
  fflush(stdout);
}

}  // namespace

int SyzygyLargest = 0;
void (*SyzygyMessage)(const char *line) = PrintLine;

namespace {

// The first four bytes of each kind of file, read little-endian.
constexpr uint32_t WDL_MAGIC = 0x5d23e871;
constexpr uint32_t DTZ_MAGIC = 0xa50c66d7;
// A table file is a whole number of 64-byte blocks and a 16-byte checksum.
constexpr long FILE_BLOCK = 64, FILE_TAIL = 16;
constexpr int MAX_MEN = 7;  // the largest tables the library reads
constexpr int LISTED_TABLES = 10;  // tables named in one message, the rest counted

// What may be probed of a material.
enum TableState : uint8_t { TABLE_OK, TABLE_NO_DTZ, TABLE_UNUSABLE };

// A table found: its files, what may be probed of it, and the tables its
// probes can reach through the library (itself among them). The headers
// of its files are checked at load; the block-length tables and the last
// blocks, which are a few percent of a file, on the first probe that can
// reach the file, so that a large set loads as fast as a small one.
struct Table {
  std::string name;  // file stem, e.g. "KQvKR"
  std::string wdl, dtz;
  uint64_t sig = 0;
  int men = 0;
  uint8_t state = TABLE_OK;
  bool wdlDeep = false, dtzDeep = false;  // checked in full (or needing no more)
  bool broken = false;                    // its WDL file is damaged inside
  bool reachDeep = false;                 // every WDL file it reaches checked in full
  std::vector<int> reach;
};

// The tables found, and their materials sorted by signature with the table
// of each; a table serves both colourings of its material, so it appears
// under both (once when they are the same). Written by InitSyzygy; the
// states and checks also by probes, under ProbeLock.
std::vector<Table> Tables;
std::vector<uint64_t> Signatures;
std::vector<int> TableOf;

std::mutex ProbeLock;

// The root ranking the library fills in: large, so kept here, used under
// ProbeLock.
TbRootMoves RootRanks;

// A material as 4 bits per count: White's pawns, knights, bishops, rooks,
// queens at bits 0-19, Black's at 20-39.
constexpr int SIG_BITS = 4, SIG_SIDE = 5 * SIG_BITS;

uint64_t CountBits(BITBOARD set, int slot) {
  return static_cast<uint64_t>(std::min(std::popcount(set), 15)) << (SIG_BITS * slot);
}

uint64_t Signature(const Board *b) {
  return CountBits(b->WhitePawns, 0) | CountBits(b->WhiteKnights, 1) |
         CountBits(b->WhiteBishops, 2) | CountBits(b->WhiteRooks, 3) |
         CountBits(b->WhiteQueens, 4) | CountBits(b->BlackPawns, 5) |
         CountBits(b->BlackKnights, 6) | CountBits(b->BlackBishops, 7) |
         CountBits(b->BlackRooks, 8) | CountBits(b->BlackQueens, 9);
}

uint64_t Mirror(uint64_t sig) {
  const uint64_t side = (uint64_t{1} << SIG_SIDE) - 1;
  return ((sig & side) << SIG_SIDE) | (sig >> SIG_SIDE);
}

// Every table name the library looks for, with its signature and men:
// White's men, strongest first, then Black's, White having more men or as
// many and the stronger (or the same) set. One list for the run.
struct Stem {
  std::string name;
  uint64_t sig;
  int men;
};

const std::vector<Stem> &TableStems() {
  static const std::vector<Stem> stems = [] {
    // Sets of up to five men as kind indices 0 (queen) .. 4 (pawn), sorted.
    std::vector<std::vector<int>> sets = {{}};
    for (size_t i = 0; i < sets.size(); i++) {
      if (sets[i].size() == MAX_MEN - 2) continue;
      for (int k = sets[i].empty() ? 0 : sets[i].back(); k < 5; k++) {
        std::vector<int> longer = sets[i];
        longer.push_back(k);
        sets.push_back(longer);
      }
    }
    const char *letters = "QRBNP";
    std::vector<Stem> all;
    for (const auto &white : sets) {
      for (const auto &black : sets) {
        if (white.empty() || white.size() < black.size() ||
            white.size() + black.size() > MAX_MEN - 2 ||
            (white.size() == black.size() && white > black))
          continue;
        Stem s{"K", 0, static_cast<int>(white.size() + black.size()) + 2};
        for (const int k : white) {
          s.name += letters[k];
          s.sig += uint64_t{1} << (SIG_BITS * (4 - k));
        }
        s.name += "vK";
        for (const int k : black) {
          s.name += letters[k];
          s.sig += uint64_t{1} << (SIG_BITS * (4 - k) + SIG_SIDE);
        }
        all.push_back(s);
      }
    }
    return all;
  }();
  return stems;
}

// The file the library opens for a table: the first directory of the path
// in which it opens; empty when none.
std::string LibraryFile(const std::vector<std::string> &dirs, const std::string &name) {
  for (const std::string &dir : dirs) {
    const std::string file = dir + "/" + name;
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd >= 0) {
      close(fd);
      return file;
    }
  }
  return "";
}

// The materials a probe of `sig` can reach through the library: it follows
// captures (a pawn's among them promoting) and, for distances and at the
// root, promotions, whichever side is to move.
std::vector<uint64_t> Successors(uint64_t sig) {
  std::vector<uint64_t> next;
  const auto count = [&](int side, int kind) {
    return static_cast<int>((sig >> (SIG_BITS * (5 * side + kind))) & 15);
  };
  const auto one = [](int side, int kind) { return uint64_t{1} << (SIG_BITS * (5 * side + kind)); };
  for (int side = 0; side < 2; side++) {
    const int other = 1 - side;
    for (int kind = 0; kind < 5; kind++) {
      if (count(other, kind) == 0) continue;
      next.push_back(sig - one(other, kind));
      if (count(side, 0) == 0 || kind == 0) continue;
      for (int promoted = 1; promoted < 5; promoted++)
        next.push_back(sig - one(other, kind) - one(side, 0) + one(side, promoted));
    }
    if (count(side, 0) == 0) continue;
    for (int promoted = 1; promoted < 5; promoted++)
      next.push_back(sig - one(side, 0) + one(side, promoted));
  }
  return next;
}

// The men of each piece code of a material, as the file format counts
// them (kings included).
void PieceCounts(uint64_t sig, int counts[SYZYGY_PIECE_CODES]) {
  std::fill(counts, counts + SYZYGY_PIECE_CODES, 0);
  for (int side = 0; side < 2; side++) {
    for (int kind = 0; kind < 5; kind++)
      counts[8 * side + 1 + kind] = static_cast<int>((sig >> (SIG_BITS * (5 * side + kind))) & 15);
    counts[8 * side + 6] = 1;
  }
}

// What is wrong with a table file. A wrong size or magic the library
// itself sees (it takes such a file for a missing one); a fault inside
// the file it would follow blindly.
struct Fault {
  const char *why = nullptr;
  bool inside = false;
};

// Maps the file to check its size, its magic and its structure: its
// headers, or with `deep` all of it.
Fault FileFault(const std::string &file, uint32_t magic, uint64_t sig, bool deep) {
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return {"it cannot be opened"};
  struct stat st {};
  const bool sized = fstat(fd, &st) == 0;
  if (!sized || st.st_size < FILE_BLOCK + FILE_TAIL || st.st_size % FILE_BLOCK != FILE_TAIL) {
    close(fd);
    return {"its size is not that of a table file"};
  }
  const size_t size = static_cast<size_t>(st.st_size);
  void *map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return {"it cannot be read"};
  const auto *data = static_cast<const uint8_t *>(map);
  Fault fault;
  const uint32_t got =
      data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
  if (got != magic) {
    fault.why = "its header is wrong";
  } else {
    int counts[SYZYGY_PIECE_CODES];
    PieceCounts(sig, counts);
    fault.why = SyzygyStructureFault(data, size, counts, magic == DTZ_MAGIC, deep);
    fault.inside = fault.why != nullptr;
  }
  munmap(map, size);
  return fault;
}

void Report(const char *format, const char *a, const char *b = "") {
  char line[512];
  snprintf(line, sizeof line, format, a, b);
  SyzygyMessage(line);
}

// Index of a material in Signatures, or -1.
int FindTable(uint64_t sig) {
  const auto it = std::lower_bound(Signatures.begin(), Signatures.end(), sig);
  return it != Signatures.end() && *it == sig ? static_cast<int>(it - Signatures.begin()) : -1;
}

// The library's position: squares a1 = 0 .. h8 = 63, the engine's ranks
// reversed, which is a byte swap of each bitboard.
struct TbPosition {
  uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
  unsigned ep;
  bool turn;
};

constexpr uint64_t Flip(BITBOARD set) { return __builtin_bswap64(set); }

TbPosition ToLibrary(const Board *b) {
  const BITBOARD kings =
      (BITBOARD{1} << (b->WhiteKingSquare & 63)) | (BITBOARD{1} << (b->BlackKingSquare & 63));
  return TbPosition{Flip(b->WhitePieces),
                    Flip(b->BlackPieces),
                    Flip(kings),
                    Flip(b->WhiteQueens | b->BlackQueens),
                    Flip(b->WhiteRooks | b->BlackRooks),
                    Flip(b->WhiteBishops | b->BlackBishops),
                    Flip(b->WhiteKnights | b->BlackKnights),
                    Flip(b->WhitePawns | b->BlackPawns),
                    b->ep >= 0 && b->ep < 64 ? static_cast<unsigned>(b->ep ^ 56) : 0u,
                    b->side == WHITE};
}

// Whether b may be looked up at all, and its table's index (-1 for two bare
// kings, which need no table).
bool Probeable(const Board *b, int *table) {
  if (SyzygyLargest == 0 || b->castle != 0) return false;
  if (std::popcount(b->All) > SyzygyLargest) return false;
  // The library stops the program on a position that cannot arise: a pawn
  // on the first or last rank, the side not to move in check.
  constexpr BITBOARD END_RANKS = 0xff000000000000ffULL;
  if ((b->WhitePawns | b->BlackPawns) & END_RANKS) return false;
  if (InCheck(b, 1 - b->side)) return false;
  const uint64_t sig = Signature(b);
  if (sig == 0) {
    *table = -1;
    return true;
  }
  *table = FindTable(sig);
  return *table >= 0;
}

uint8_t &StateOf(int table) { return Tables[TableOf[table]].state; }

// A probe of a table that the checks passed failed: what failed (its DTZ
// file, or the whole table) is not probed again.
void MarkFailed(int table, uint8_t state) {
  StateOf(table) = state;
  Report(state == TABLE_NO_DTZ ? "Syzygy table %s.rtbz could not be read - not probed any more"
                               : "Syzygy table %s could not be read - not probed any more",
         Tables[TableOf[table]].name.c_str());
}

// Before the first probe of a table, the rest of the check of every WDL
// file its probes reach, and of its DTZ file when `dtz`: a table reaching
// a file found damaged is not used. Whether it may still be probed.
bool Ready(int table, bool dtz) {
  Table &t = Tables[TableOf[table]];
  if (!t.reachDeep) {
    t.reachDeep = true;
    for (const int r : t.reach) {
      Table &u = Tables[r];
      if (u.wdlDeep) continue;
      u.wdlDeep = true;
      if (const Fault fault = FileFault(u.wdl, WDL_MAGIC, u.sig, true); fault.why) {
        Report("Syzygy table %s is damaged (%s) - not used", u.wdl.c_str(), fault.why);
        u.broken = true;
        u.state = TABLE_UNUSABLE;
      }
    }
    for (const int r : t.reach) {
      if (!Tables[r].broken || t.state == TABLE_UNUSABLE) continue;
      t.state = TABLE_UNUSABLE;
      Report("Syzygy table %s leads to a damaged one - not used", t.name.c_str());
    }
  }
  if (dtz && t.state == TABLE_OK && !t.dtzDeep) {
    t.dtzDeep = true;
    if (const Fault fault = FileFault(t.dtz, DTZ_MAGIC, t.sig, true); fault.why) {
      Report("Syzygy table %s is damaged (%s) - not used", t.dtz.c_str(), fault.why);
      t.state = TABLE_NO_DTZ;
    }
  }
  return t.state != TABLE_UNUSABLE;
}

// The library's own tb_init, found through one of its functions that has
// a name of its own; nullptr when it cannot be found.
using TbInitFunction = bool (*)(const char *);
TbInitFunction LibraryInit() {
  static const TbInitFunction init = [] {
    Dl_info where{};
    if (!dladdr(reinterpret_cast<void *>(&tb_probe_wdl_impl), &where) || !where.dli_fname)
      return TbInitFunction{nullptr};
    void *library = dlopen(where.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!library) return TbInitFunction{nullptr};
    return reinterpret_cast<TbInitFunction>(dlsym(library, "tb_init"));
  }();
  return init;
}

// Starts the library on `path` ("" unloads), with both output streams
// closed: it reports a file of a wrong size on both, and on every restart
// complains on stderr about unmapping the files it had (it keeps them
// mapped). Our own reports are the ones the user sees.
bool StartLibrary(const char *path) {
  const TbInitFunction init = LibraryInit();
  if (!init) return false;
  fflush(stdout);
  fflush(stderr);
  const int out = dup(1), err = dup(2);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 1);
    dup2(null, 2);
  }
  const bool ok = init(path);
  fflush(stdout);
  fflush(stderr);
  if (out >= 0) dup2(out, 1);
  if (err >= 0) dup2(err, 2);
  for (const int fd : {out, err, null}) {
    if (fd >= 0) close(fd);
  }
  return ok;
}

// Engine promotion code (1 queen, 2 rook, 3 knight, 4 bishop) of the
// library's (1 queen, 2 rook, 3 bishop, 4 knight).
constexpr int PromoteOf[5] = {0, 1, 2, 4, 3};

}  // namespace

char SyzygyPath[NAME_SIZE] = "";
int SyzygyProbeDepth = 1;
int SyzygyRule50 = 1;
int SyzygyProbeLimit = MAX_MEN;

int InitSyzygy(const char *path) {
  const std::lock_guard<std::mutex> hold(ProbeLock);
  Tables.clear();
  Signatures.clear();
  TableOf.clear();
  SyzygyLargest = 0;

  std::vector<std::string> dirs;
  const std::string all = path;
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    if (end > start) dirs.push_back(all.substr(start, end - start));
    start = end + 1;
  }

  // Check the headers of every table the library will find before it sees
  // any. A wrong size or magic the library takes for a missing file;
  // damage inside it would follow.
  for (const Stem &stem : TableStems()) {
    Table t;
    t.wdl = dirs.empty() ? "" : LibraryFile(dirs, stem.name + ".rtbw");
    if (t.wdl.empty()) continue;
    t.name = stem.name;
    t.sig = stem.sig;
    t.men = stem.men;
    t.dtz = LibraryFile(dirs, stem.name + ".rtbz");
    if (const Fault fault = FileFault(t.wdl, WDL_MAGIC, stem.sig, false); fault.why) {
      Report("Syzygy table %s is damaged (%s) - not used", t.wdl.c_str(), fault.why);
      t.state = TABLE_UNUSABLE;
      t.wdlDeep = true;
      t.broken = fault.inside;
    } else if (t.dtz.empty()) {
      Report("Syzygy table %s.rtbz is missing - %s is probed for win, draw or loss only",
             stem.name.c_str(), stem.name.c_str());
      t.state = TABLE_NO_DTZ;
    } else if (const Fault zfault = FileFault(t.dtz, DTZ_MAGIC, stem.sig, false); zfault.why) {
      Report("Syzygy table %s is damaged (%s) - not used", t.dtz.c_str(), zfault.why);
      t.state = TABLE_NO_DTZ;
    }
    Tables.push_back(t);
  }
  std::vector<std::pair<uint64_t, int>> found;  // signature, table
  for (size_t i = 0; i < Tables.size(); i++) {
    found.emplace_back(Tables[i].sig, static_cast<int>(i));
    if (Mirror(Tables[i].sig) != Tables[i].sig)
      found.emplace_back(Mirror(Tables[i].sig), static_cast<int>(i));
  }
  std::sort(found.begin(), found.end());
  for (const auto &[sig, index] : found) {
    Signatures.push_back(sig);
    TableOf.push_back(index);
  }

  // What each table's probes reach, through materials with no table too:
  // the library follows a capture into a missing table's captures before it
  // finds the table missing. A table reaching a file damaged inside is not
  // used either.
  std::string leading;
  int led = 0;
  for (Table &t : Tables) {
    std::vector<uint64_t> todo = {t.sig};
    std::set<uint64_t> seen = {t.sig};
    while (!todo.empty()) {
      const uint64_t sig = todo.back();
      todo.pop_back();
      if (const int f = FindTable(sig); f >= 0) t.reach.push_back(TableOf[f]);
      for (const uint64_t next : Successors(sig)) {
        if (seen.insert(next).second) todo.push_back(next);
      }
    }
    const bool leads =
        std::any_of(t.reach.begin(), t.reach.end(), [](int r) { return Tables[r].broken; });
    if (t.state == TABLE_UNUSABLE || !leads) continue;
    t.state = TABLE_UNUSABLE;
    if (++led <= LISTED_TABLES) leading += " " + t.name;
  }
  if (led > LISTED_TABLES) leading += " and " + std::to_string(led - LISTED_TABLES) + " more";
  if (led > 0) Report("Syzygy tables that lead to a damaged one - not used:%s", leading.c_str());
  for (const Table &t : Tables) {
    if (t.state != TABLE_UNUSABLE) SyzygyLargest = std::max(SyzygyLargest, t.men);
  }

  if (!StartLibrary(SyzygyLargest > 0 ? path : "")) SyzygyLargest = 0;
  SyzygyLargest = std::min(SyzygyLargest, static_cast<int>(TB_LARGEST));
  return SyzygyLargest;
}

void FreeSyzygy() {
  const std::lock_guard<std::mutex> hold(ProbeLock);
  StartLibrary("");
  Tables.clear();
  Signatures.clear();
  TableOf.clear();
  SyzygyLargest = 0;
}

bool ProbeSyzygyWDL(const Board *b, int *wdl) {
  int table = -1;
  if (!Probeable(b, &table)) return false;
  if (table < 0) {
    *wdl = SYZYGY_DRAW;
    return true;
  }
  const TbPosition p = ToLibrary(b);
  const std::lock_guard<std::mutex> hold(ProbeLock);
  if (!Ready(table, false)) return false;
  const unsigned r = tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops,
                                  p.knights, p.pawns, 0, 0, p.ep, p.turn);
  if (r == TB_RESULT_FAILED) {
    MarkFailed(table, TABLE_UNUSABLE);
    return false;
  }
  *wdl = static_cast<int>(r) - 2;
  return true;
}

bool ProbeSyzygyDTZ(const Board *b, int fifty, int *wdl, int *dtz) {
  int table = -1;
  if (!Probeable(b, &table)) return false;
  if (table < 0) {
    *wdl = SYZYGY_DRAW;
    *dtz = 0;
    return true;
  }
  const TbPosition p = ToLibrary(b);
  const std::lock_guard<std::mutex> hold(ProbeLock);
  if (!Ready(table, true) || StateOf(table) != TABLE_OK) return false;
  const unsigned r =
      tb_probe_root(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                    static_cast<unsigned>(std::clamp(fifty, 0, 255)), 0, p.ep, p.turn, nullptr);
  if (r == TB_RESULT_FAILED) {
    MarkFailed(table, TABLE_NO_DTZ);
    return false;
  }
  // Mated: the library gives a win's code with no move.
  if (r == TB_RESULT_CHECKMATE) {
    *wdl = SYZYGY_LOSS;
    *dtz = 0;
    return true;
  }
  *wdl = static_cast<int>(TB_GET_WDL(r)) - 2;
  const int d = static_cast<int>(TB_GET_DTZ(r));
  *dtz = *wdl > 0 ? d : *wdl < 0 ? -d : 0;
  return true;
}

int SyzygyRootMoves(const Board *b, int fifty, bool repeated, bool rule50, MOVE *moves, int *wdl) {
  int table = -1;
  if (!Probeable(b, &table) || table < 0) return 0;

  // The engine's legal moves, in its order.
  Board copy = *b;
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&copy, copy.side, list);
  end = std::remove_if(list, end, [&](MOVE m) { return !IsLegalMove(&copy, m); });
  const int legal = static_cast<int>(end - list);

  const TbPosition p = ToLibrary(b);
  const std::lock_guard<std::mutex> hold(ProbeLock);
  if (!Ready(table, true)) return 0;
  const unsigned count50 = static_cast<unsigned>(std::clamp(fifty, 0, 255));
  // The DTZ ranking, or the WDL one when the DTZ file is missing or fails.
  if (StateOf(table) == TABLE_OK &&
      !tb_probe_root_dtz(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                         p.pawns, count50, 0, p.ep, p.turn, repeated, rule50, &RootRanks))
    MarkFailed(table, TABLE_NO_DTZ);
  if (StateOf(table) == TABLE_NO_DTZ &&
      !tb_probe_root_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                         p.pawns, count50, 0, p.ep, p.turn, rule50, &RootRanks))
    MarkFailed(table, TABLE_UNUSABLE);
  if (StateOf(table) == TABLE_UNUSABLE) return 0;
  if (static_cast<int>(RootRanks.size) != legal || legal == 0) return 0;

  // Each engine move's rank; the best rank decides the result.
  int rank[MAX_MOVES];
  int best = -1000000;
  for (int k = 0; k < legal; k++) {
    const MOVE m = list[k];
    rank[k] = -1000000;
    for (unsigned i = 0; i < RootRanks.size; i++) {
      const TbMove t = RootRanks.moves[i].move;
      const unsigned promote = TB_MOVE_PROMOTES(t);
      if ((TB_MOVE_FROM(t) ^ 56) == static_cast<unsigned>(MoveFrom(m)) &&
          (TB_MOVE_TO(t) ^ 56) == static_cast<unsigned>(MoveTo(m)) && promote <= 4 &&
          PromoteOf[promote] == MovePromote(m)) {
        rank[k] = RootRanks.moves[i].tbRank;
        break;
      }
    }
    if (rank[k] == -1000000) return 0;
    best = std::max(best, rank[k]);
  }

  // The library ranks a sure win 1000 and a sure loss -1000; a result that
  // the fifty-move rule turns into a draw lies between the bound and 0.
  const int bound = rule50 ? 900 : 1;
  *wdl = best >= bound ? SYZYGY_WIN
         : best > 0    ? SYZYGY_CURSED_WIN
         : best == 0   ? SYZYGY_DRAW
         : best > -bound ? SYZYGY_BLESSED_LOSS
                         : SYZYGY_LOSS;
  int kept = 0;
  for (int k = 0; k < legal; k++) {
    if (rank[k] == best) moves[kept++] = list[k];
  }
  return kept;
}

int SyzygyScore(int wdl, int ply, bool rule50) {
  switch (wdl) {
    case SYZYGY_WIN: return SYZYGY_WIN_SCORE - ply;
    case SYZYGY_LOSS: return -SYZYGY_WIN_SCORE + ply;
    case SYZYGY_CURSED_WIN: return rule50 ? SYZYGY_CURSED_SCORE : SYZYGY_WIN_SCORE - ply;
    case SYZYGY_BLESSED_LOSS: return rule50 ? -SYZYGY_CURSED_SCORE : -SYZYGY_WIN_SCORE + ply;
    default: return 0;
  }
}

void LoadSyzygyPath() {
  const bool had = SyzygyLargest > 0;
  InitSyzygy(SyzygyPath);
  char line[NAME_SIZE + 80];
  if (SyzygyLargest > 0)
    snprintf(line, sizeof line, "Syzygy tables of up to %d men loaded from %s", SyzygyLargest,
             SyzygyPath);
  else if (SyzygyPath[0])
    snprintf(line, sizeof line, "no usable Syzygy tables in %s", SyzygyPath);
  else if (had)
    snprintf(line, sizeof line, "Syzygy tables unloaded");
  else
    return;
  SyzygyMessage(line);
}
