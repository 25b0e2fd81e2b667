// Transposition tables: slot selection, probe, depth-preferring store,
// ageing by expiry count, and sizing within the memory the machine has.
#include "search/hash.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "eval/network.h"
#include "pers/pers.h"
#include "search/threads.h"

HashSlot *TableW = nullptr;
HashSlot *TableB = nullptr;
int64_t NHash = 0;
int QStore = 1;
int QStoreAll = 1;

namespace {

// Entries older than this many expiries are forgotten.
constexpr int MAX_AGE_KEPT = 2;
constexpr int AGE_LIMIT = 127;
constexpr size_t HUGE_PAGE = 2u << 20;
constexpr int HASHFULL_SAMPLE = 1000;  // slots looked at for HashFull
constexpr int64_t MEGABYTE = 1 << 20;
constexpr int KB_PER_MB_LOG = 10;
// Left to everything else the process holds: thread stacks, book, tablebase
// caches.
constexpr int64_t RESERVE_BYTES = 64 * MEGABYTE;
// Emptying a table of gigabytes is bound by the kernel's page faults, which
// spread over cores: each CPU the process may use takes a share of at least
// this much (a thread costs far less than clearing it).
constexpr size_t CLEAR_SHARE_MIN = 32 * MEGABYTE;
constexpr int MAX_CLEAR_THREADS = 64;

// The evaluation the tables' scores were stored under.
struct EvaluationStamp {
  unsigned network;      // NetworkVersion
  unsigned personality;  // PersonalityVersion
};
EvaluationStamp FilledUnder{0, 0};

// The slot layout (see HashSlot).
constexpr uint64_t MOVE_BITS = 0x1FFFF;  // all ones: no move
constexpr int TYPE_SHIFT = 17;
constexpr int STAMP_SHIFT = 19;
constexpr int DEPTH_SHIFT = 32;

// A slot keeps the expiry count, modulo 2^13, at which it was last found or
// stored; its age is the count since. Each expiry visits 1/4096 of the
// slots and pulls any stamp older than the age limit up to it, so that no
// slot ever falls 8192 expiries behind and its age is never misread after
// the count wraps.
constexpr int STAMP_BITS = 13;
constexpr uint32_t STAMP_MASK = (1u << STAMP_BITS) - 1;
constexpr uint64_t STAMP_FIELD = static_cast<uint64_t>(STAMP_MASK) << STAMP_SHIFT;
constexpr int64_t VISIT_ROUNDS = int64_t{1} << (STAMP_BITS - 1);
static_assert(AGE_LIMIT + VISIT_ROUNDS < (int64_t{1} << STAMP_BITS));

// Relaxed order is enough: the check word, not the order of the writes,
// tells a reader whether the two words belong together.
constexpr auto RELAXED = std::memory_order_relaxed;

static_assert(sizeof(HashSlot) == 16 && std::atomic<uint64_t>::is_always_lock_free);

// Expiries since the tables were last emptied, modulo 2^13. Changes only
// between searches.
uint32_t Expiries = 0;
// Entries older than this are forgotten: MAX_AGE_KEPT, except in the two
// expiries after one made during a test suite, which forgets everything
// older than itself.
int Kept = MAX_AGE_KEPT;
// The size ResizeHash gave the tables, 0 when they follow Params.hash.
long long AskedMegabytes = 0;

inline uint32_t Fold(uint64_t data) { return static_cast<uint32_t>(data ^ (data >> 32)); }

inline uint64_t DataWord(const HashEntry &e) {
  return static_cast<uint32_t>(e.score) |
         static_cast<uint64_t>(static_cast<uint16_t>(e.depth)) << DEPTH_SHIFT;
}

inline int AgeOf(uint64_t check) {
  const uint32_t stamp = static_cast<uint32_t>(check >> STAMP_SHIFT) & STAMP_MASK;
  const uint32_t age = (Expiries - stamp) & STAMP_MASK;
  return age < AGE_LIMIT ? static_cast<int>(age) : AGE_LIMIT;
}

inline uint64_t Stamped(uint64_t check, int age) {
  const uint64_t stamp = (Expiries - static_cast<uint32_t>(age)) & STAMP_MASK;
  return (check & ~STAMP_FIELD) | stamp << STAMP_SHIFT;
}

// Both tables of `entries` slots, zero-filled, White's first. Answers -1,
// or which table could not be had (0 White's, 1 Black's), nothing taken.
int Allocate(int64_t entries) {
  const size_t bytes = static_cast<size_t>(entries) * sizeof(HashSlot);
  HashSlot *tables[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; i++) {
    void *p = nullptr;
    if (bytes >= HUGE_PAGE) {
      // Every probe lands on a random slot: large pages spare most of the
      // address-translation misses.
      const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
      if (posix_memalign(&p, HUGE_PAGE, rounded) != 0) p = nullptr;
      if (p != nullptr) {
        madvise(p, rounded, MADV_HUGEPAGE);  // only advice: small pages also work
        ZeroBytes(p, bytes, ClearThreads(bytes));  // touches every page now, not in the search
      }
    } else {
      p = std::calloc(static_cast<size_t>(entries), sizeof(HashSlot));
    }
    if (p == nullptr) {
      std::free(tables[0]);
      return i;
    }
    tables[i] = static_cast<HashSlot *>(p);
  }
  TableW = tables[0];
  TableB = tables[1];
  NHash = entries;
  Expiries = 0;
  Kept = MAX_AGE_KEPT;
  return -1;
}

inline HashSlot &Slot(const Board *b) {
  HashSlot *table = b->side == WHITE ? TableW : TableB;
  return table[b->key % static_cast<uint64_t>(NHash)];
}

inline uint32_t KeyHigh(const Board *b) { return static_cast<uint32_t>(b->key >> 32); }

// A whole number from a line such as "MemAvailable:  123 kB", or -1.
int64_t NumberAfter(const char *text, const char *label) {
  const char *at = std::strstr(text, label);
  if (at == nullptr) return -1;
  at += std::strlen(label);
  while (*at == ' ' || *at == '\t') at++;
  if (*at < '0' || *at > '9') return -1;
  int64_t n = 0;
  for (; *at >= '0' && *at <= '9'; at++) {
    if (n > (INT64_MAX - 9) / 10) return -1;
    n = n * 10 + (*at - '0');
  }
  return n;
}

// The first `size` - 1 bytes of a file as text; empty when unreadable.
void ReadText(const char *path, char *text, size_t size) {
  text[0] = '\0';
  FILE *f = std::fopen(path, "r");
  if (f == nullptr) return;
  const size_t n = std::fread(text, 1, size - 1, f);
  text[n] = '\0';
  std::fclose(f);
}

}  // namespace

HashEntry ReadSlot(const HashSlot &slot) {
  const uint64_t check = slot.check.load(RELAXED);
  const uint64_t data = slot.data.load(RELAXED);
  HashEntry e;
  const uint64_t move = check & MOVE_BITS;
  e.move = move == MOVE_BITS ? NO_MOVE : static_cast<MOVE>(move);
  e.key_high = static_cast<uint32_t>(check >> 32) ^ Fold(data);
  e.age = static_cast<int8_t>(AgeOf(check));
  // A forgotten entry keeps its depth in the slot, but reads as empty.
  e.depth = e.age > Kept ? 0 : static_cast<int16_t>(static_cast<uint16_t>(data >> DEPTH_SHIFT));
  e.score = static_cast<int32_t>(static_cast<uint32_t>(data));
  e.type = static_cast<int32_t>((check >> TYPE_SHIFT) & 3);
  return e;
}

void WriteSlot(HashSlot &slot, const HashEntry &e) {
  const uint64_t data = DataWord(e);
  const uint64_t low = (static_cast<uint64_t>(e.move) & MOVE_BITS) |
                       static_cast<uint64_t>(e.type) << TYPE_SHIFT;
  const uint64_t check = static_cast<uint64_t>(e.key_high ^ Fold(data)) << 32 | low;
  slot.check.store(Stamped(check, std::clamp<int>(e.age, 0, AGE_LIMIT)), RELAXED);
  slot.data.store(data, RELAXED);
}

int64_t LargestPrime(int64_t n) {
  if (n <= 4) return 3;
  const int64_t s = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  int64_t c = (n % 2 == 1) ? n : n - 1;
  for (;;) {
    bool divisible = false;
    for (int64_t d = 3; d <= s; d += 2) {
      if (c % d == 0) {
        divisible = true;
        break;
      }
    }
    if (!divisible) return c;
    c -= 2;
  }
}

int64_t HashTableSize(int n) {
  const int64_t bytes = int64_t{512} << n;
  // 24 bytes per entry in the count, though a slot takes 16: the number of
  // slots decides which positions share one, and so the node counts.
  return LargestPrime(bytes / 24);
}

int64_t HashEntriesForMegabytes(long long megabytes) {
  return LargestPrime(megabytes * MEGABYTE / (2 * static_cast<int64_t>(sizeof(HashSlot))));
}

void SetupHash() {
  // A score stored under another evaluation (a new EvalFile, another
  // personality) is not this evaluation's: the tables start over.
  const EvaluationStamp now{NetworkVersion, PersonalityVersion};
  const bool stale = now.network != FilledUnder.network || now.personality != FilledUnder.personality;
  FilledUnder = now;
  if (NHash != 0) {
    if (stale) ClearHash();
    return;
  }
  const int n = std::clamp(Params.hash, 0, MAX_HASH_SIZE);
  const int64_t entries = HashTableSize(n);
  const int failed = Allocate(entries);
  if (failed >= 0) {
    std::fprintf(stderr, "Fatal: %s failed in hash (out of memory for %" PRId64 " entries)\n",
                 failed == 0 ? "TableW!=NULL" : "TableB!=NULL", entries);
    std::exit(1);
  }
}

void FreeHash() {
  std::free(TableW);
  std::free(TableB);
  TableW = nullptr;
  TableB = nullptr;
  NHash = 0;
  AskedMegabytes = 0;
}

int64_t AvailableMemory() {
  int64_t best = INT64_MAX;
  char text[8192];
  ReadText("/proc/meminfo", text, sizeof text);
  const int64_t kb = NumberAfter(text, "MemAvailable:");
  if (kb >= 0 && kb < INT64_MAX / 1024) best = kb * 1024;

  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    // The address space already taken counts against the limit.
    ReadText("/proc/self/statm", text, sizeof text);
    const int64_t pages = NumberAfter(text, "");
    const int64_t used = pages >= 0 ? pages * sysconf(_SC_PAGESIZE) : 0;
    const int64_t cap = static_cast<int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX));
    best = std::min(best, std::max<int64_t>(0, cap - used));
  }

  // A control group (a container, a systemd slice) may allow less than the
  // machine has.
  ReadText("/proc/self/cgroup", text, sizeof text);
  const char *group = std::strstr(text, "0::");
  if (group != nullptr) {
    std::string dir = "/sys/fs/cgroup";
    for (group += 3; *group != '\0' && *group != '\n'; group++) dir += *group;
    char max[64], current[64];
    ReadText((dir + "/memory.max").c_str(), max, sizeof max);
    ReadText((dir + "/memory.current").c_str(), current, sizeof current);
    const int64_t cap = NumberAfter(max, ""), used = NumberAfter(current, "");
    if (cap >= 0 && used >= 0) best = std::min(best, std::max<int64_t>(0, cap - used));
  }
  return best;
}

std::string ResizeHash(long long megabytes) {
  char reason[200];
  if (megabytes < HASH_MIN_MB || megabytes > HASH_MAX_MB) {
    std::snprintf(reason, sizeof reason, "Hash size must be from %lld to %lld MB", HASH_MIN_MB,
                  HASH_MAX_MB);
    return reason;
  }
  const int64_t entries = HashEntriesForMegabytes(megabytes);
  if (entries != NHash || NHash == 0) {
    const int64_t held = NHash * 2 * static_cast<int64_t>(sizeof(HashSlot));
    const int64_t wanted = entries * 2 * static_cast<int64_t>(sizeof(HashSlot));
    const int64_t available = AvailableMemory();
    // The present tables go before the new ones come.
    const int64_t room =
        available > INT64_MAX - held ? INT64_MAX : available + held - RESERVE_BYTES;
    const long long before = HashMegabytes();
    if (wanted > room) {
      std::snprintf(reason, sizeof reason,
                    "Hash of %lld MB refused: only %" PRId64
                    " MB of memory available; the tables stay at %lld MB",
                    megabytes, std::max<int64_t>(0, room) / MEGABYTE, before);
      return reason;
    }
    const int64_t old = NHash;
    const long long asked = AskedMegabytes;
    FreeHash();
    if (Allocate(entries) >= 0) {
      // The memory was promised but not given: take back the size there was
      // (or leave the allocation to the next search, as before any).
      if (old != 0 && Allocate(old) < 0) AskedMegabytes = asked;
      std::snprintf(reason, sizeof reason,
                    "Hash of %lld MB refused: the system gave no memory for it; the tables stay "
                    "at %lld MB, emptied",
                    megabytes, HashMegabytes());
      return reason;
    }
  } else {
    ClearHash();
  }
  AskedMegabytes = megabytes;
  int n = KB_PER_MB_LOG;
  while ((1LL << (n + 1 - KB_PER_MB_LOG)) <= megabytes) n++;
  Params.hash = n;
  return "";
}

long long HashMegabytes() {
  if (AskedMegabytes > 0) return AskedMegabytes;
  return Params.hash >= KB_PER_MB_LOG ? 1LL << std::min(Params.hash - KB_PER_MB_LOG, 40)
                                      : HASH_MIN_MB;
}

void ClearHash() {
  if (NHash == 0) return;
  const size_t bytes = sizeof(HashSlot) * static_cast<size_t>(NHash);
  ZeroBytes(TableW, bytes, ClearThreads(bytes));
  ZeroBytes(TableB, bytes, ClearThreads(bytes));
  Expiries = 0;
  Kept = MAX_AGE_KEPT;
}

int ClearThreads(size_t bytes) {
  const size_t shares = std::max<size_t>(bytes / CLEAR_SHARE_MIN, 1);
  return static_cast<int>(std::min<size_t>({shares, static_cast<size_t>(UsableCpus()),
                                            static_cast<size_t>(MAX_CLEAR_THREADS)}));
}

void ZeroBytes(void *p, size_t bytes, int threads) {
  char *const base = static_cast<char *>(p);
  // Shares of whole large pages from the start, so that no page is faulted
  // in by two threads at once; the calling thread takes the first.
  const size_t parts = static_cast<size_t>(std::max(threads, 1));
  const size_t share = ((bytes + parts - 1) / parts + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  std::vector<std::thread> helpers;
  for (size_t from = share; from < bytes; from += share) {
    char *const at = base + from;
    const size_t n = std::min(share, bytes - from);
    try {
      helpers.emplace_back([at, n] { std::memset(at, 0, n); });
    } catch (const std::system_error &) {
      std::memset(at, 0, n);  // no thread to be had: this one does it
    }
  }
  std::memset(base, 0, std::min(share, bytes));
  for (std::thread &t : helpers) t.join();
}

std::optional<HashEntry> HashProbe(Board *b) {
  if (NHash == 0) return std::nullopt;
  HashSlot &slot = Slot(b);
  ThreadStats->HashProbes++;
  HashEntry e = ReadSlot(slot);
  if (e.depth > 0 && e.key_high == KeyHigh(b)) {
    if (e.age != 0) {
      // The stamp lies outside the key check: one word renews the entry.
      e.age = 0;
      slot.check.store(Stamped(slot.check.load(RELAXED), 0), RELAXED);
    }
    ThreadStats->HashHits++;
    return e;
  }
  return std::nullopt;
}

void HashUpdate(Board *b, int score, MOVE move, int depth, int type, int threat, int guard) {
  if (NHash == 0) return;
  const int newtype = threat ? HASH_THREAT : type;
  HashSlot &slot = Slot(b);
  const std::optional<HashEntry> found = HashProbe(b);

  if (found) {
    HashEntry e = *found;
    // A move is worth keeping even when the result itself is refused.
    if (e.move == NO_MOVE && move != NO_MOVE) {
      e.move = move;
      WriteSlot(slot, e);
    }
    if (guard > 0 && (depth < e.depth || (depth == e.depth && e.type == HASH_EXACT))) return;
    e.depth = static_cast<int16_t>(depth);
    e.score = score;
    if (move != NO_MOVE) e.move = move;
    e.age = 0;
    e.type = newtype;
    WriteSlot(slot, e);
    return;
  }

  if (guard > 0) {
    const HashEntry e = ReadSlot(slot);
    // Every expiry costs the resident a ply of its claim on the slot.
    const int effective = e.depth - 8 * e.age;
    if (effective > depth) return;
    if (effective == depth && e.age == 0 && (newtype != HASH_EXACT || e.type == HASH_EXACT))
      return;
  }
  HashEntry e;
  e.key_high = KeyHigh(b);
  e.move = move;
  e.score = score;
  e.depth = static_cast<int16_t>(depth);
  e.age = 0;
  e.type = newtype;
  WriteSlot(slot, e);
  ThreadStats->HashEntries++;
}

int HashFull() {
  if (NHash == 0) return 0;
  const int sample = static_cast<int>(std::min<int64_t>(NHash, HASHFULL_SAMPLE / 2));
  int used = 0;
  for (const HashSlot *table : {TableW, TableB}) {
    for (int i = 0; i < sample; i++) used += ReadSlot(table[i]).depth > 0;
  }
  return used * 1000 / (2 * sample);
}

void ExpireHash() {
  if (NHash == 0) return;
  // No slot is touched for the ageing itself: one more expiry makes every
  // entry a search older, and an entry past the age kept reads as empty.
  Expiries = (Expiries + 1) & STAMP_MASK;
  Kept = Params.test ? 0 : std::min(Kept + 1, MAX_AGE_KEPT);

  // This expiry's share of the slots: stamps past the age limit are pulled
  // up to it before the count can come round to them again.
  const int64_t share = (NHash + VISIT_ROUNDS - 1) / VISIT_ROUNDS;
  const int64_t first = (Expiries % VISIT_ROUNDS) * share;
  const int64_t last = std::min(NHash, first + share);
  for (HashSlot *table : {TableW, TableB}) {
    for (int64_t i = first; i < last; i++) {
      const uint64_t check = table[i].check.load(RELAXED);
      const uint32_t stamp = static_cast<uint32_t>(check >> STAMP_SHIFT) & STAMP_MASK;
      if (((Expiries - stamp) & STAMP_MASK) > AGE_LIMIT)
        table[i].check.store(Stamped(check, AGE_LIMIT), RELAXED);
    }
  }
}
