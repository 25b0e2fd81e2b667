// Transposition tables: slot selection, probe, depth-preferring store and
// ageing.
#include "search/hash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <sys/mman.h>

HashSlot *TableW = nullptr;
HashSlot *TableB = nullptr;
int NHash = 0;
int QStore = 1;
int QStoreAll = 1;

namespace {

// Entries older than this many expiries are forgotten.
constexpr int MAX_AGE_KEPT = 2;
constexpr int AGE_LIMIT = 127;
constexpr size_t HUGE_PAGE = 2u << 20;
constexpr int HASHFULL_SAMPLE = 1000;  // slots looked at for HashFull

// The slot layout (see HashSlot).
constexpr uint64_t MOVE_BITS = 0x1FFFF;  // all ones: no move
constexpr int TYPE_SHIFT = 17;
constexpr int AGE_SHIFT = 19;
constexpr int DEPTH_SHIFT = 32;

// Relaxed order is enough: the check word, not the order of the writes,
// tells a reader whether the two words belong together.
constexpr auto RELAXED = std::memory_order_relaxed;

static_assert(sizeof(HashSlot) == 16 && std::atomic<uint64_t>::is_always_lock_free);

inline uint32_t Fold(uint64_t data) { return static_cast<uint32_t>(data ^ (data >> 32)); }

inline uint64_t DataWord(const HashEntry &e) {
  return static_cast<uint32_t>(e.score) |
         static_cast<uint64_t>(static_cast<uint16_t>(e.depth)) << DEPTH_SHIFT;
}


HashSlot *AllocateTable(const char *condition) {
  const size_t bytes = static_cast<size_t>(NHash) * sizeof(HashSlot);
  void *p = nullptr;
  if (bytes >= HUGE_PAGE) {
    // Every probe lands on a random slot: large pages spare most of the
    // address-translation misses.
    const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    if (posix_memalign(&p, HUGE_PAGE, rounded) != 0) p = nullptr;
    if (p != nullptr) {
      madvise(p, rounded, MADV_HUGEPAGE);  // only advice: small pages also work
      std::memset(p, 0, bytes);
    }
  } else {
    p = std::calloc(static_cast<size_t>(NHash), sizeof(HashSlot));
  }
  if (p == nullptr) {
    std::fprintf(stderr, "Fatal: %s failed in hash (out of memory for %d entries)\n",
                 condition, NHash);
    std::exit(1);
  }
  return static_cast<HashSlot *>(p);
}

inline HashSlot &Slot(const Board *b) {
  HashSlot *table = b->side == WHITE ? TableW : TableB;
  return table[b->key % static_cast<uint64_t>(NHash)];
}

inline uint32_t KeyHigh(const Board *b) { return static_cast<uint32_t>(b->key >> 32); }

// What this thread's last probe found.
thread_local constinit HashEntry Found{};

}  // namespace

HashEntry ReadSlot(const HashSlot &slot) {
  const uint64_t check = slot.check.load(RELAXED);
  const uint64_t data = slot.data.load(RELAXED);
  HashEntry e;
  const uint64_t move = check & MOVE_BITS;
  e.move = move == MOVE_BITS ? NO_MOVE : static_cast<MOVE>(move);
  e.key_high = static_cast<uint32_t>(check >> 32) ^ Fold(data);
  e.depth = static_cast<int16_t>(static_cast<uint16_t>(data >> DEPTH_SHIFT));
  e.score = static_cast<int32_t>(static_cast<uint32_t>(data));
  e.age = static_cast<int8_t>((check >> AGE_SHIFT) & 127);
  e.type = static_cast<int32_t>((check >> TYPE_SHIFT) & 3);
  return e;
}

void WriteSlot(HashSlot &slot, const HashEntry &e) {
  const uint64_t data = DataWord(e);
  const uint64_t low = (static_cast<uint64_t>(e.move) & MOVE_BITS) |
                       static_cast<uint64_t>(e.type) << TYPE_SHIFT |
                       static_cast<uint64_t>(e.age) << AGE_SHIFT;
  slot.check.store(static_cast<uint64_t>(e.key_high ^ Fold(data)) << 32 | low, RELAXED);
  slot.data.store(data, RELAXED);
}

int LargestPrime(int n) {
  if (n <= 4) return 3;
  const int s = static_cast<int>(std::sqrt(static_cast<double>(n)));
  int c = (n % 2 == 1) ? n : n - 1;
  for (;;) {
    bool divisible = false;
    for (int d = 3; d <= s; d += 2) {
      if (c % d == 0) {
        divisible = true;
        break;
      }
    }
    if (!divisible) return c;
    c -= 2;
  }
}

int HashTableSize(int n) {
  const long long bytes = 512LL << n;
  // 24 bytes per entry in the count, though a slot takes 16: the number of
  // slots decides which positions share one, and so the node counts.
  return LargestPrime(static_cast<int>(bytes / 24));
}

int HashSizeFitting(long long megabytes) {
  int n = 0;
  while (n < MAX_HASH_SIZE && (1LL << (n + 1)) <= megabytes * 1024) n++;
  return n;
}

void SetupHash() {
  if (NHash != 0) return;
  int n = Params.hash;
  if (n < 0) n = 0;
  if (n > MAX_HASH_SIZE) n = MAX_HASH_SIZE;
  NHash = HashTableSize(n);
  TableW = AllocateTable("TableW!=NULL");
  TableB = AllocateTable("TableB!=NULL");
}

void FreeHash() {
  std::free(TableW);
  std::free(TableB);
  TableW = nullptr;
  TableB = nullptr;
  NHash = 0;
}

void ClearHash() {
  if (NHash == 0) return;
  std::memset(static_cast<void *>(TableW), 0, sizeof(HashSlot) * static_cast<size_t>(NHash));
  std::memset(static_cast<void *>(TableB), 0, sizeof(HashSlot) * static_cast<size_t>(NHash));
}

const HashEntry *HashProbe(Board *b) {
  if (NHash == 0) return nullptr;
  HashSlot &slot = Slot(b);
  ThreadStats->HashProbes++;
  HashEntry e = ReadSlot(slot);
  if (e.depth > 0 && e.key_high == KeyHigh(b)) {
    if (e.age != 0) {
      e.age = 0;
      WriteSlot(slot, e);
    }
    ThreadStats->HashHits++;
    Found = e;
    return &Found;
  }
  return nullptr;
}

void HashUpdate(Board *b, int score, MOVE move, int depth, int type, int threat, int guard) {
  if (NHash == 0) return;
  const int newtype = threat ? HASH_THREAT : type;
  HashSlot &slot = Slot(b);
  const HashEntry *found = HashProbe(b);

  if (found != nullptr) {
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
  const int sample = std::min(NHash, HASHFULL_SAMPLE / 2);
  int used = 0;
  for (const HashSlot *table : {TableW, TableB}) {
    for (int i = 0; i < sample; i++) used += ReadSlot(table[i]).depth > 0;
  }
  return used * 1000 / (2 * sample);
}

void ExpireHash() {
  if (NHash == 0) return;
  // One pass over every slot between searches: the age bits lie apart from
  // the key half, so ageing is an addition; only a slot forgotten here
  // changes its data word, and its key half is folded again to match.
  constexpr uint64_t AGE_ONE = uint64_t{1} << AGE_SHIFT;
  constexpr uint64_t SCORE_BITS = 0xFFFFFFFF;
  for (HashSlot *table : {TableW, TableB}) {
    for (int i = 0; i < NHash; i++) {
      HashSlot &slot = table[i];
      uint64_t check = slot.check.load(RELAXED);
      int age = static_cast<int>((check >> AGE_SHIFT) & 127);
      if (age < AGE_LIMIT) {
        age++;
        check += AGE_ONE;
      }
      const uint64_t data = slot.data.load(RELAXED);
      if ((Params.test || age > MAX_AGE_KEPT) && (data >> DEPTH_SHIFT) != 0) {
        const uint64_t forgotten = data & SCORE_BITS;  // depth 0
        check ^= static_cast<uint64_t>(Fold(data) ^ Fold(forgotten)) << 32;
        slot.data.store(forgotten, RELAXED);
      }
      slot.check.store(check, RELAXED);
    }
  }
}
