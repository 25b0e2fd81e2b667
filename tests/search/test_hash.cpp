// Transposition tables: sizes, slot rules, replacement, ageing.
#include <gtest/gtest.h>

#include "caldrix.h"
#include "search/hash.h"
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
    savedParams = Params;
    FreeHash();
    Params.hash = 0;
    Params.test = 0;
    SetupHash();
    W.Stats = {};  // the probe counts start from zero, as in a new search
  }
  void TearDown() override {
    FreeHash();
    Params = savedParams;
  }
  // Another position in the same slot (same side): the upper half differs.
  static Board Rival(const Board &a) {
    return Position(a.key + (static_cast<uint64_t>(NHash) << 32), a.side);
  }
  SearchParams savedParams;
};

bool IsOddPrime(int n) {
  if (n < 3 || n % 2 == 0) return false;
  for (int d = 3; d * d <= n; d += 2)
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
  EXPECT_EQ(HashProbe(&a), nullptr);
}

TEST_F(HashTest, StoreAndProbeKeepEverything) {
  Board a = Position(KEY_A, WHITE);
  HashUpdate(&a, -42, 1234, 24, HASH_LOWER, 0, 3);
  const HashEntry *e = HashProbe(&a);
  ASSERT_NE(e, nullptr);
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
  EXPECT_NE(HashProbe(&w), nullptr);
  EXPECT_EQ(HashProbe(&b), nullptr);
}

TEST_F(HashTest, DepthZeroOrLessIsNeverFound) {
  for (int depth : {0, -8}) {
    Board a = Position(KEY_A + static_cast<uint64_t>(depth + 100), WHITE);
    HashUpdate(&a, 1, 2, depth, HASH_LOWER, 0, 0);
    EXPECT_EQ(HashProbe(&a), nullptr) << depth;
  }
}

TEST_F(HashTest, GuardKeepsADeeperEntryOfAnotherPosition) {
  Board a = Position(KEY_A, WHITE);
  Board b = Rival(a);
  HashUpdate(&a, 10, 1, 40, HASH_LOWER, 0, 1);
  HashUpdate(&b, 20, 2, 16, HASH_EXACT, 0, 1);
  EXPECT_NE(HashProbe(&a), nullptr);
  EXPECT_EQ(HashProbe(&b), nullptr);
  HashUpdate(&b, 20, 2, 16, HASH_EXACT, 0, 0);  // the root's store always wins
  EXPECT_EQ(HashProbe(&a), nullptr);
  ASSERT_NE(HashProbe(&b), nullptr);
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
    EXPECT_EQ(HashProbe(&b) != nullptr, c.replaced) << c.oldtype << " " << c.newtype;
  }
}

TEST_F(HashTest, AgeWeakensTheResidentsClaim) {
  Board a = Position(KEY_A, WHITE);
  Board b = Rival(a);
  HashUpdate(&a, 0, 1, 24, HASH_EXACT, 0, 1);
  ExpireHash();
  ExpireHash();  // effective depth 24 - 16 = 8, still findable
  HashUpdate(&b, 0, 2, 7, HASH_UPPER, 0, 1);
  EXPECT_EQ(HashProbe(&b), nullptr);
  HashUpdate(&b, 0, 2, 8, HASH_UPPER, 0, 1);  // equal and aged: overwritten
  EXPECT_NE(HashProbe(&b), nullptr);
  EXPECT_EQ(HashProbe(&a), nullptr);
}

TEST_F(HashTest, FoundEntryRules) {
  Board a = Position(KEY_A, WHITE);
  auto entry = [&] {
    const HashEntry *e = HashProbe(&a);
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
  EXPECT_NE(HashProbe(&a), nullptr);  // found: its age starts again
  ExpireHash();
  EXPECT_EQ(HashProbe(&b), nullptr);
  EXPECT_NE(HashProbe(&a), nullptr);
  ExpireHash();
  ExpireHash();
  ExpireHash();
  EXPECT_EQ(HashProbe(&a), nullptr);
}

TEST_F(HashTest, TestSuiteForgetsEverythingAtOnce) {
  Board a = Position(KEY_A, WHITE);
  HashUpdate(&a, 1, 1, 16, HASH_EXACT, 0, 1);
  Params.test = 1;
  ExpireHash();
  EXPECT_EQ(HashProbe(&a), nullptr);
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
  EXPECT_NE(HashProbe(&b), nullptr);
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
  ASSERT_NE(HashProbe(&a), nullptr);

  slot.data.store(data1);
  EXPECT_EQ(HashProbe(&a), nullptr);
  slot.check.store(check1);
  slot.data.store(data2);
  EXPECT_EQ(HashProbe(&a), nullptr);
  slot.check.store(check2);
  const HashEntry *e = HashProbe(&a);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->score, -300);
  EXPECT_EQ(e->move, 200);
}

}  // namespace
