// Transposition tables: sizes, slot rules, replacement, ageing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "caldrix.h"
#include "search/hash.h"
#include "search/threads.h"
#include "search/worker.h"

namespace {

Worker &W = MainWorker;  // the main thread's worker: the tables count into it

// The tables only look at a position's key and side to move.
Board Position(uint64_t key, int side) {
  Board b{};
  b.key = key;
  b.side = side;
  return b;
}

constexpr uint64_t KEY_A = 0x123456789abcdef1ULL;

class HashTest : public testing::Test {
 protected:
  void SetUp() override {
    FreeHash();
    Params.hash = 0;
    Params.test = 0;
    SetupHash();
    W.Stats = {};  // the probe counts start from zero, as in a new search
  }
  // Another position in the same slot (same side): the upper half differs.
  static Board Rival(const Board &a) {
    return Position(a.key + (static_cast<uint64_t>(NHash) << 32), a.side);
  }
};

bool IsOddPrime(int64_t n) {
  if (n < 3 || n % 2 == 0) return false;
  for (int64_t d = 3; d * d <= n; d += 2)
    if (n % d == 0) return false;
  return true;
}

TEST(HashSize, LargestPrimeIsTheLargestOddPrimeNotAbove) {
  for (int n = 0; n <= 4; n++) EXPECT_EQ(LargestPrime(n), 3) << n;
  for (int n = 5; n <= 3000; n++) {
    int expect = n;
    while (!IsOddPrime(expect)) expect--;
    ASSERT_EQ(LargestPrime(n), expect) << n;
  }
}

TEST(HashSize, EntriesPerTableForEachSize) {
  // The count keeps 24 bytes an entry although a slot takes 16: the count
  // decides which positions share a slot.
  EXPECT_EQ(sizeof(HashSlot), 16u);
  const struct {
    int n;
    int entries;
  } cases[] = {{0, 19}, {10, 21841}, {14, 349519}, {20, 22369601}};
  for (const auto &c : cases) EXPECT_EQ(HashTableSize(c.n), c.entries) << c.n;
}

TEST(HashSize, TablesInMegabytesTakeWhatIsAsked) {
  for (long long mb : {1LL, 3LL, 100LL, 3000LL, 65536LL}) {
    const int64_t room = mb * (1 << 20) / 32;  // two tables of 16-byte slots
    const int64_t entries = HashEntriesForMegabytes(mb);
    EXPECT_LE(entries, room) << mb;
    EXPECT_GT(entries, room - 1000) << mb;
    EXPECT_TRUE(IsOddPrime(entries)) << mb;
  }
  // The largest size needs more slots than an int counts to by one.
  EXPECT_EQ(HashEntriesForMegabytes(65536), 2147483647);
}

TEST_F(HashTest, SetupAllocatesOnceAndFreeEmpties) {
  EXPECT_EQ(NHash, 19);
  HashSlot *w = TableW;
  Params.hash = 10;
  SetupHash();  // already allocated: the new size waits for a free
  EXPECT_EQ(NHash, 19);
  EXPECT_EQ(TableW, w);
  FreeHash();
  EXPECT_EQ(NHash, 0);
  EXPECT_EQ(TableW, nullptr);
  EXPECT_EQ(TableB, nullptr);
  SetupHash();
  EXPECT_EQ(NHash, 21841);
  ASSERT_NE(TableB, nullptr);
  EXPECT_LE(ReadSlot(TableB[NHash - 1]).depth, 0);  // zero-filled: every slot empty
}

TEST_F(HashTest, NoTablesFindAndStoreNothing) {
  FreeHash();
  Board a = Position(KEY_A, WHITE);
  HashUpdate(&a, 10, 5, 16, HASH_EXACT, 0, 0);
  EXPECT_FALSE(HashProbe(&a));
}

TEST_F(HashTest, StoreAndProbeKeepEverything) {
  Board a = Position(KEY_A, WHITE);
  HashUpdate(&a, -42, 1234, 24, HASH_LOWER, 0, 3);
  const std::optional<HashEntry> e = HashProbe(&a);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->move, 1234);
  EXPECT_EQ(e->score, -42);
  EXPECT_EQ(e->depth, 24);
  EXPECT_EQ(e->type, HASH_LOWER);
  EXPECT_EQ(e->key_high, static_cast<uint32_t>(KEY_A >> 32));
  EXPECT_EQ(W.Stats.HashProbes, 2);   // the store's lookup counts too
  EXPECT_EQ(W.Stats.HashHits, 1);
  EXPECT_EQ(W.Stats.HashEntries, 1);

  HashUpdate(&a, 7, 99, 32, HASH_EXACT, 1, 3);  // threat replaces the bound type
  EXPECT_EQ(W.Stats.HashEntries, 1);                    // same position: no new slot
  EXPECT_EQ(HashProbe(&a)->type, HASH_THREAT);
}

TEST_F(HashTest, SidesUseSeparateTables) {
  Board w = Position(KEY_A, WHITE);
  Board b = Position(KEY_A, BLACK);
  HashUpdate(&w, 50, 77, 16, HASH_EXACT, 0, 1);
  EXPECT_TRUE(HashProbe(&w));
  EXPECT_FALSE(HashProbe(&b));
}

TEST_F(HashTest, DepthZeroOrLessIsNeverFound) {
  for (int depth : {0, -8}) {
    Board a = Position(KEY_A + static_cast<uint64_t>(depth + 100), WHITE);
    HashUpdate(&a, 1, 2, depth, HASH_LOWER, 0, 0);
    EXPECT_FALSE(HashProbe(&a)) << depth;
  }
}

TEST_F(HashTest, GuardKeepsADeeperEntryOfAnotherPosition) {
  Board a = Position(KEY_A, WHITE);
  Board b = Rival(a);
  HashUpdate(&a, 10, 1, 40, HASH_LOWER, 0, 1);
  HashUpdate(&b, 20, 2, 16, HASH_EXACT, 0, 1);
  EXPECT_TRUE(HashProbe(&a));
  EXPECT_FALSE(HashProbe(&b));
  HashUpdate(&b, 20, 2, 16, HASH_EXACT, 0, 0);  // the root's store always wins
  EXPECT_FALSE(HashProbe(&a));
  ASSERT_TRUE(HashProbe(&b));
  EXPECT_EQ(HashProbe(&b)->move, 2);
}

TEST_F(HashTest, EqualDepthReplacementOfAnotherPosition) {
  const struct {
    int oldtype, newtype;
    bool replaced;
  } cases[] = {
      {HASH_LOWER, HASH_EXACT, true},   // an exact result beats a bound
      {HASH_LOWER, HASH_UPPER, false},
      {HASH_EXACT, HASH_EXACT, false},
      {HASH_EXACT, HASH_LOWER, false},
  };
  for (const auto &c : cases) {
    FreeHash();
    SetupHash();
    Board a = Position(KEY_A, BLACK);
    Board b = Rival(a);
    HashUpdate(&a, 0, 1, 24, c.oldtype, 0, 2);
    HashUpdate(&b, 0, 2, 24, c.newtype, 0, 2);
    EXPECT_EQ(HashProbe(&b).has_value(), c.replaced) << c.oldtype << " " << c.newtype;
  }
}

TEST_F(HashTest, AgeWeakensTheResidentsClaim) {
  Board a = Position(KEY_A, WHITE);
  Board b = Rival(a);
  HashUpdate(&a, 0, 1, 24, HASH_EXACT, 0, 1);
  ExpireHash();
  ExpireHash();  // effective depth 24 - 16 = 8, still findable
  HashUpdate(&b, 0, 2, 7, HASH_UPPER, 0, 1);
  EXPECT_FALSE(HashProbe(&b));
  HashUpdate(&b, 0, 2, 8, HASH_UPPER, 0, 1);  // equal and aged: overwritten
  EXPECT_TRUE(HashProbe(&b));
  EXPECT_FALSE(HashProbe(&a));
}

TEST_F(HashTest, FoundEntryRules) {
  Board a = Position(KEY_A, WHITE);
  auto entry = [&] {
    const std::optional<HashEntry> e = HashProbe(&a);
    return e ? *e : HashEntry{};
  };
  HashUpdate(&a, 30, NO_MOVE, 32, HASH_LOWER, 0, 1);
  // Shallower result refused, but the missing move is filled in.
  HashUpdate(&a, 99, 555, 16, HASH_UPPER, 0, 1);
  EXPECT_EQ(entry().move, 555);
  EXPECT_EQ(entry().score, 30);
  EXPECT_EQ(entry().depth, 32);
  // Equal depth replaces a bound; -1 keeps the known move.
  HashUpdate(&a, 40, NO_MOVE, 32, HASH_EXACT, 0, 1);
  EXPECT_EQ(entry().score, 40);
  EXPECT_EQ(entry().move, 555);
  EXPECT_EQ(entry().type, HASH_EXACT);
  // Equal depth never replaces an exact entry under the guard ...
  HashUpdate(&a, 50, 666, 32, HASH_LOWER, 0, 1);
  EXPECT_EQ(entry().score, 40);
  // ... but an unguarded store does, even a shallower one.
  HashUpdate(&a, 60, 777, 8, HASH_UPPER, 0, 0);
  EXPECT_EQ(entry().score, 60);
  EXPECT_EQ(entry().depth, 8);
  EXPECT_EQ(entry().move, 777);
  EXPECT_EQ(W.Stats.HashEntries, 1);
}

TEST_F(HashTest, EntriesExpireAfterThreeSearches) {
  Board a = Position(KEY_A, WHITE);
  Board b = Position(KEY_A + 1, BLACK);
  HashUpdate(&a, 1, 1, 16, HASH_EXACT, 0, 1);
  HashUpdate(&b, 1, 1, 16, HASH_EXACT, 0, 1);
  ExpireHash();
  ExpireHash();
  EXPECT_TRUE(HashProbe(&a));  // found: its age starts again
  ExpireHash();
  EXPECT_FALSE(HashProbe(&b));
  EXPECT_TRUE(HashProbe(&a));
  ExpireHash();
  ExpireHash();
  ExpireHash();
  EXPECT_FALSE(HashProbe(&a));
}

TEST_F(HashTest, TestSuiteForgetsEverythingAtOnce) {
  Board a = Position(KEY_A, WHITE);
  HashUpdate(&a, 1, 1, 16, HASH_EXACT, 0, 1);
  Params.test = 1;
  ExpireHash();
  EXPECT_FALSE(HashProbe(&a));
}

TEST_F(HashTest, AgeStopsAtItsLimit) {
  Board a = Position(KEY_A, WHITE);
  HashUpdate(&a, 1, 1, 16, HASH_EXACT, 0, 1);
  const HashSlot &slot = TableW[KEY_A % static_cast<uint64_t>(NHash)];
  for (int i = 0; i < 300; i++) ExpireHash();
  EXPECT_EQ(ReadSlot(slot).age, 127);
  // A long-forgotten resident never blocks a new position.
  Board b = Rival(a);
  HashUpdate(&b, 2, 2, 1, HASH_UPPER, 0, 1);
  EXPECT_TRUE(HashProbe(&b));
}

TEST_F(HashTest, ResizeAllocatesNowAndTheSameSizeOnlyEmpties) {
  Board a = Position(KEY_A, WHITE);
  ASSERT_EQ(ResizeHash(3), "");
  EXPECT_EQ(NHash, HashEntriesForMegabytes(3));
  EXPECT_EQ(HashMegabytes(), 3);
  EXPECT_EQ(Params.hash, 11);  // 2 MB: the largest 2^n kB within 3 MB
  const HashSlot *w = TableW;
  HashUpdate(&a, 5, 6, 16, HASH_EXACT, 0, 1);
  ASSERT_TRUE(HashProbe(&a));
  EXPECT_EQ(ResizeHash(3), "");  // as XBoard's "memory" before every game
  EXPECT_EQ(TableW, w);
  EXPECT_FALSE(HashProbe(&a));

  HashUpdate(&a, 5, 6, 16, HASH_EXACT, 0, 1);
  for (long long mb : {0LL, -1LL, 65537LL}) {
    EXPECT_NE(ResizeHash(mb), "") << mb;
    EXPECT_EQ(TableW, w) << mb;
    EXPECT_TRUE(HashProbe(&a)) << mb;
    EXPECT_EQ(HashMegabytes(), 3) << mb;
    EXPECT_EQ(Params.hash, 11) << mb;
  }
  ClearHash();
  EXPECT_EQ(TableW, w);
  EXPECT_FALSE(HashProbe(&a));
  // A freed table follows the hash size again.
  FreeHash();
  Params.hash = 12;
  EXPECT_EQ(HashMegabytes(), 4);
  SetupHash();
  EXPECT_EQ(NHash, HashTableSize(12));
}

// Zeroing in shares: every byte of the range, whatever the size and the
// number of threads, and not one byte beside it.
TEST(HashClear, ZeroBytesClearsTheRangeAndNothingElse) {
  constexpr size_t PAGE = 2u << 20;
  constexpr size_t GUARD = 64;
  for (const size_t bytes : {size_t{0}, size_t{1}, PAGE - 1, PAGE, 2 * PAGE + 1, 5 * PAGE + 17}) {
    std::vector<unsigned char> buffer(bytes + 2 * GUARD);
    for (const int threads : {0, 1, 2, 3, 8, 64}) {
      std::fill(buffer.begin(), buffer.end(), 0xA5);
      ZeroBytes(buffer.data() + GUARD, bytes, threads);
      const auto first = buffer.begin() + GUARD, last = first + static_cast<long>(bytes);
      const std::string at = std::to_string(bytes) + " bytes, " + std::to_string(threads) + " threads";
      EXPECT_EQ(std::count(first, last, 0), static_cast<long>(bytes)) << at;
      EXPECT_EQ(std::count(buffer.begin(), first, 0xA5), static_cast<long>(GUARD)) << at;
      EXPECT_EQ(std::count(last, buffer.end(), 0xA5), static_cast<long>(GUARD)) << at;
    }
  }
}

// Tables large enough to be emptied on several threads come out as a
// serial clear leaves them: every word of every slot zero, in place, by
// "Clear Hash" and by the same size asked again.
TEST_F(HashTest, LargeTablesClearedInSharesAreWhollyEmpty) {
  constexpr long long MEGABYTES = 200;
  ASSERT_EQ(ResizeHash(MEGABYTES), "");
  const size_t bytes = sizeof(HashSlot) * static_cast<size_t>(NHash);
  EXPECT_EQ(ClearThreads(bytes), std::min(UsableCpus(), 3));  // 100 MB a table: three shares
  auto wholly_empty = [&] {
    for (const HashSlot *table : {TableW, TableB}) {
      for (int64_t i = 0; i < NHash; i++) {
        if (table[i].check.load() != 0 || table[i].data.load() != 0) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(wholly_empty());
  const HashSlot *w = TableW;
  for (HashSlot *table : {TableW, TableB}) memset(static_cast<void *>(table), 0xFF, bytes);
  ClearHash();
  EXPECT_EQ(TableW, w);
  EXPECT_TRUE(wholly_empty());
  for (HashSlot *table : {TableW, TableB}) memset(static_cast<void *>(table), 0xFF, bytes);
  EXPECT_EQ(ResizeHash(MEGABYTES), "");
  EXPECT_EQ(TableW, w);
  EXPECT_TRUE(wholly_empty());
}

#if !defined(__SANITIZE_ADDRESS__)
// The address space the process has taken, in bytes.
int64_t AddressSpaceUsed() {
  FILE *f = fopen("/proc/self/statm", "r");
  long long pages = 0;
  if (f == nullptr || fscanf(f, "%lld", &pages) != 1) pages = 0;
  if (f != nullptr) fclose(f);
  return pages * sysconf(_SC_PAGESIZE);
}

TEST_F(HashTest, SizeBeyondTheMemoryLeftIsRefusedAndTheTablesKept) {
  ASSERT_EQ(ResizeHash(2), "");
  Board a = Position(KEY_A, BLACK);
  HashUpdate(&a, 5, 6, 16, HASH_EXACT, 0, 1);
  const HashSlot *w = TableW;

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(AddressSpaceUsed() + (200 << 20));
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  const int64_t available = AvailableMemory();
  const std::string refused = ResizeHash(1000);
  setrlimit(RLIMIT_AS, &saved);

  EXPECT_LE(available, int64_t{200} << 20);
  EXPECT_NE(refused.find("1000 MB refused"), std::string::npos) << refused;
  EXPECT_NE(refused.find("stay at 2 MB"), std::string::npos) << refused;
  EXPECT_EQ(TableW, w);
  EXPECT_EQ(HashMegabytes(), 2);
  EXPECT_TRUE(HashProbe(&a));
}
#endif

// The ageing the tables had when every expiry walked every slot: each age
// goes up by one (stopping at 127), and a slot past two expiries, or every
// slot during a test suite, drops its depth to 0. The stores and probes are
// the tables' own rules on plain entries.
class SweptTables {
 public:
  explicit SweptTables(int64_t n) : slots_{std::vector<HashEntry>(n), std::vector<HashEntry>(n)} {
    for (auto &table : slots_)
      for (HashEntry &e : table) e = HashEntry{0, 0, 0, 0, 0, HASH_EXACT};
  }
  HashEntry &SlotOf(const Board &p) {
    std::vector<HashEntry> &table = slots_[p.side];
    return table[p.key % table.size()];
  }
  std::optional<HashEntry> Probe(const Board &p) {
    HashEntry &e = SlotOf(p);
    if (e.depth > 0 && e.key_high == static_cast<uint32_t>(p.key >> 32)) {
      e.age = 0;
      return e;
    }
    return std::nullopt;
  }
  void Update(const Board &p, int score, MOVE move, int depth, int type, int threat, int guard) {
    const int newtype = threat ? HASH_THREAT : type;
    HashEntry &e = SlotOf(p);
    if (Probe(p)) {
      if (e.move == NO_MOVE) e.move = move;
      if (guard > 0 && (depth < e.depth || (depth == e.depth && e.type == HASH_EXACT))) return;
      e.depth = static_cast<int16_t>(depth);
      e.score = score;
      if (move != NO_MOVE) e.move = move;
      e.type = newtype;
      return;
    }
    if (guard > 0) {
      const int effective = e.depth - 8 * e.age;
      if (effective > depth) return;
      if (effective == depth && e.age == 0 && (newtype != HASH_EXACT || e.type == HASH_EXACT))
        return;
    }
    e = HashEntry{move, static_cast<uint32_t>(p.key >> 32), static_cast<int16_t>(depth), score, 0,
                  newtype};
    entries++;
  }
  void Expire(bool test) {
    for (auto &table : slots_) {
      for (HashEntry &e : table) {
        if (e.age < 127) e.age++;
        if (test || e.age > 2) e.depth = 0;
      }
    }
  }
  const std::vector<HashEntry> &Table(int side) const { return slots_[side]; }
  int entries = 0;

 private:
  std::vector<HashEntry> slots_[2];
};

void ExpectSameEntry(const HashEntry &want, const HashEntry &got, const char *what, int step) {
  EXPECT_EQ(got.move, want.move) << what << " step " << step;
  EXPECT_EQ(got.key_high, want.key_high) << what << " step " << step;
  EXPECT_EQ(got.depth, want.depth) << what << " step " << step;
  EXPECT_EQ(got.score, want.score) << what << " step " << step;
  EXPECT_EQ(got.age, want.age) << what << " step " << step;
  EXPECT_EQ(got.type, want.type) << what << " step " << step;
}

// Random stores, probes and expiries (some during a test suite, some in
// long idle runs) on the tables and on the swept model, past several wraps
// of the expiry count, on a table smaller and one larger than the share of
// slots an expiry visits: every answer, every counter and every slot agree.
TEST_F(HashTest, CountedAgeingAnswersAsSweepingDid) {
  const struct {
    int size;   // Params.hash
    int steps;  // operations
    int every;  // expiries between comparisons of every slot
  } cases[] = {{0, 30000, 1}, {8, 16000, 61}};
  for (const auto &c : cases) {
    FreeHash();
    Params.hash = c.size;
    SetupHash();
    SweptTables model(NHash);
    W.Stats = {};
    std::mt19937_64 rng(12345 + c.size);
    // Keys of a few slots, each with several upper halves, so that
    // positions meet in their slots.
    std::vector<Board> keys;
    for (int i = 0; i < 60; i++) {
      const uint64_t slot = rng() % static_cast<uint64_t>(NHash);
      for (int j = 0; j < 3; j++) {
        const uint64_t high = rng() % 5000 + 1;
        keys.push_back(Position(slot + high * static_cast<uint64_t>(NHash), (i + j) & 1));
      }
    }
    auto compare_all = [&](int step) {
      for (int side : {WHITE, BLACK}) {
        const HashSlot *table = side == WHITE ? TableW : TableB;
        for (int64_t i = 0; i < NHash; i++)
          ExpectSameEntry(model.Table(side)[i], ReadSlot(table[i]), "slot", step);
      }
    };
    int expiries = 0;
    for (int step = 0; step < c.steps && !HasFailure(); step++) {
      // The first slots' keys are used early only: later their slots stay
      // untouched for longer than the count takes to wrap.
      constexpr size_t EARLY = 30;
      Board p = step < c.steps / 10 ? keys[rng() % keys.size()]
                                    : keys[EARLY + rng() % (keys.size() - EARLY)];
      const int op = static_cast<int>(rng() % 100);
      int runs = 0;
      if (op < 40) {
        const int depth = static_cast<int>(rng() % 160) - 40;
        const int score = static_cast<int>(rng() % 20001) - 10000;
        const MOVE move = rng() % 4 == 0 ? NO_MOVE : static_cast<MOVE>(rng() % 4096);
        const int type = static_cast<int>(rng() % 3);
        const int threat = rng() % 10 == 0;
        const int guard = static_cast<int>(rng() % 5) - 1;
        HashUpdate(&p, score, move, depth, type, threat, guard);
        model.Update(p, score, move, depth, type, threat, guard);
        ExpectSameEntry(model.SlotOf(p), ReadSlot(p.side == WHITE ? TableW[p.key % NHash]
                                                                  : TableB[p.key % NHash]),
                        "stored", step);
      } else if (op < 70) {
        const std::optional<HashEntry> got = HashProbe(&p);
        const std::optional<HashEntry> want = model.Probe(p);
        ASSERT_EQ(got.has_value(), want.has_value()) << "step " << step;
        if (got) ExpectSameEntry(*want, *got, "probed", step);
      } else if (op < 99) {
        runs = 1;
      } else {
        runs = static_cast<int>(rng() % 300) + 1;  // an idle spell
      }
      for (int r = 0; r < runs; r++) {
        Params.test = rng() % 30 == 0;
        ExpireHash();
        model.Expire(Params.test);
        Params.test = 0;
        if (++expiries % c.every == 0) compare_all(step);
      }
    }
    compare_all(c.steps);
    EXPECT_EQ(W.Stats.HashEntries, model.entries) << c.size;
    EXPECT_GT(expiries, 3 * 8192) << c.size;  // past three wraps of the count
  }
}

// Two threads storing the same slot at once can leave one's check word
// beside the other's data word: such a slot must read as empty, whichever
// half came from whom.
TEST_F(HashTest, HalfWrittenSlotReadsAsEmpty) {
  Board a = Position(KEY_A, WHITE);
  HashSlot &slot = TableW[KEY_A % static_cast<uint64_t>(NHash)];
  HashUpdate(&a, 25, 100, 24, HASH_LOWER, 0, 1);
  const uint64_t check1 = slot.check.load(), data1 = slot.data.load();
  HashUpdate(&a, -300, 200, 40, HASH_EXACT, 0, 1);
  const uint64_t check2 = slot.check.load(), data2 = slot.data.load();
  ASSERT_TRUE(HashProbe(&a));

  slot.data.store(data1);
  EXPECT_FALSE(HashProbe(&a));
  slot.check.store(check1);
  slot.data.store(data2);
  EXPECT_FALSE(HashProbe(&a));
  slot.check.store(check2);
  const std::optional<HashEntry> e = HashProbe(&a);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->score, -300);
  EXPECT_EQ(e->move, 200);
}

}  // namespace
