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

HashEntry *TableW = nullptr;
HashEntry *TableB = nullptr;
int NHash = 0;

namespace {

// Entries older than this many expiries are forgotten.
constexpr int MAX_AGE_KEPT = 2;
constexpr int AGE_LIMIT = 127;
constexpr size_t HUGE_PAGE = 2u << 20;
constexpr int HASHFULL_SAMPLE = 1000;  // slots looked at for HashFull

HashEntry *AllocateTable(const char *condition) {
  const size_t bytes = static_cast<size_t>(NHash) * sizeof(HashEntry);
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
    p = std::calloc(static_cast<size_t>(NHash), sizeof(HashEntry));
  }
  if (p == nullptr) {
    std::fprintf(stderr, "Fatal: %s failed in hash (out of memory for %d entries)\n",
                 condition, NHash);
    std::exit(1);
  }
  return static_cast<HashEntry *>(p);
}

inline HashEntry *Slot(const Board *b) {
  HashEntry *table = b->side == WHITE ? TableW : TableB;
  return &table[b->key % static_cast<uint64_t>(NHash)];
}

inline uint32_t KeyHigh(const Board *b) { return static_cast<uint32_t>(b->key >> 32); }

}  // namespace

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
  return LargestPrime(static_cast<int>(bytes / 24));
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

HashEntry *HashProbe(Board *b) {
  if (NHash == 0) return nullptr;
  HashEntry *e = Slot(b);
  HashProbes++;
  if (e->depth > 0 && e->key_high == KeyHigh(b)) {
    e->age = 0;
    HashHits++;
    return e;
  }
  return nullptr;
}

void HashUpdate(Board *b, int score, MOVE move, int depth, int type, int threat, int guard) {
  if (NHash == 0) return;
  const int newtype = threat ? HASH_THREAT : type;
  HashEntry *e = HashProbe(b);

  if (e != nullptr) {
    // A move is worth keeping even when the result itself is refused.
    if (e->move == NO_MOVE) e->move = move;
    if (guard > 0 && (depth < e->depth || (depth == e->depth && e->type == HASH_EXACT))) return;
    e->depth = static_cast<int16_t>(depth);
    e->score = score;
    if (move != NO_MOVE) e->move = move;
    e->age = 0;
    e->type = newtype;
    return;
  }

  e = Slot(b);
  if (guard > 0) {
    // Every expiry costs the resident a ply of its claim on the slot.
    const int effective = e->depth - 8 * e->age;
    if (effective > depth) return;
    if (effective == depth && e->age == 0 && (newtype != HASH_EXACT || e->type == HASH_EXACT))
      return;
  }
  e->key_high = KeyHigh(b);
  e->move = move;
  e->score = score;
  e->depth = static_cast<int16_t>(depth);
  e->age = 0;
  e->type = newtype;
  HashEntries++;
}

int HashFull() {
  if (NHash == 0) return 0;
  const int sample = std::min(NHash, HASHFULL_SAMPLE / 2);
  int used = 0;
  for (const HashEntry *table : {TableW, TableB}) {
    for (int i = 0; i < sample; i++) used += table[i].depth > 0;
  }
  return used * 1000 / (2 * sample);
}

void ExpireHash() {
  if (NHash == 0) return;
  for (HashEntry *table : {TableW, TableB}) {
    for (int i = 0; i < NHash; i++) {
      HashEntry &e = table[i];
      if (e.age < AGE_LIMIT) e.age++;
      if (Params.test || e.age > MAX_AGE_KEPT) e.depth = 0;
    }
  }
}
