// The probing component on its own: registration from a directory, the
// material lookup, index packing and the cache handed over by the caller.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tb/egtb.h"

namespace {

constexpr const char *kTables = "/usr/share/gaviotatb/gtb4";

// Squares a1 = 0; men arrays: 0-2 pawns, 3-5 knights, 6-8 bishops,
// 9-11 rooks, 12-14 queens, 15 king.
constexpr square A1 = 0, E1 = 4, E2 = 12, G6 = 46, A7 = 48, H8 = 63;

void Counts(int wP, int wN, int wB, int wR, int wQ, int bP, int bN, int bB, int bR, int bQ,
            int *out) {
  const int c[10] = {wP, wN, wB, wR, wQ, bP, bN, bB, bR, bQ};
  for (int i = 0; i < 10; i++) out[i] = c[i];
}

// White's king on g6 and queen on a7 against Black's king on h8: Qg7 mates.
void QueenMatesInOne(square *w, square *b) {
  w[TB_KING_SLOT] = G6;
  w[12] = A7;
  b[TB_KING_SLOT] = H8;
}

// Value of White (first) men w against Black men b, side to move side.
int Value(int t, int side, const square *w, const square *b) {
  const INDEX index = rgtbdDesc[t].calcIndex[side](w, b, TB_NO_EP, 0);
  return L_TbtProbeTable(t, side, index);
}

class EgtbTest : public testing::Test {
 protected:
  void TearDown() override {
    ptbcTbCache = nullptr;
    ctbcTbCache = 0;
    ptbcHead = nullptr;
    IInitializeTb("");
  }
};

TEST_F(EgtbTest, RegistersTheThreeManTablesOfEveryCompressionScheme) {
  int kqk[10];
  Counts(0, 0, 0, 0, 1, 0, 0, 0, 0, 0, kqk);
  square w[TB_MEN_SLOTS] = {}, b[TB_MEN_SLOTS] = {};
  w[TB_KING_SLOT] = G6;
  w[12] = A7;
  b[TB_KING_SLOT] = H8;
  for (const char *dir : {"/usr/share/gaviotatb/gtb1", "/usr/share/gaviotatb/gtb2",
                          "/usr/share/gaviotatb/gtb3", "/usr/share/gaviotatb/gtb4"}) {
    SCOPED_TRACE(dir);
    ASSERT_EQ(IInitializeTb(dir), 3);
    EXPECT_EQ(ctbRegistered, 5);
    const int t = IDescFindFromCounters(kqk);
    ASSERT_GT(t, 0);
    EXPECT_EQ(Value(t, 0, w, b), TB_MATE_IN_1);  // Qg7 mates
    EXPECT_EQ(Value(t, 1, w, b), TB_LOST_IN_0 + 1);  // Kg8, then mate
  }
}

TEST_F(EgtbTest, FindsNothingWhereThereAreNoTables) {
  for (const char *path : {"", "TB", "/nonexistent/dir", "/usr/share/gaviotatb"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(IInitializeTb(path), 0);
    EXPECT_EQ(ctbRegistered, 0);
    int kqk[10];
    Counts(0, 0, 0, 0, 1, 0, 0, 0, 0, 0, kqk);
    EXPECT_EQ(IDescFindFromCounters(kqk), 0);
    EXPECT_EQ(L_TbtProbeTable(1, 0, 0), TB_UNKNOWN);
  }
  EXPECT_EQ(IInitializeTb(nullptr), 0);
}

TEST_F(EgtbTest, SkipsEmptyAndForeignFiles) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("caldrix_tb_" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto write = [&](const char *name, const std::string &bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  write("kqk.gtb.cp4", "");          // never downloaded
  write("kxk.gtb.cp4", "junk");      // no such man
  write("kqkqqq.gtb.cp4", "junk");   // more men than any table
  write("krk.emd", "junk");          // another format
  EXPECT_EQ(IInitializeTb(dir.c_str()), 0);
  EXPECT_EQ(ctbRegistered, 0);
  fs::remove_all(dir);
}

TEST_F(EgtbTest, SearchesEachDirectoryOfAList) {
  EXPECT_EQ(IInitializeTb("/nonexistent;/usr/share/gaviotatb/gtb4,/tmp"), 3);
  EXPECT_EQ(ctbRegistered, 5);
}

TEST_F(EgtbTest, MaterialLookupGivesTheTableOrItsColourExchange) {
  ASSERT_EQ(IInitializeTb(kTables), 3);
  int c[10];
  Counts(0, 0, 0, 1, 0, 0, 0, 0, 0, 0, c);
  const int krk = IDescFindFromCounters(c);
  ASSERT_GT(krk, 0);
  EXPECT_STREQ(rgtbdDesc[krk].name, "krk");
  EXPECT_EQ(rgtbdDesc[krk].men, 3);
  Counts(0, 0, 0, 0, 0, 0, 0, 0, 1, 0, c);
  EXPECT_EQ(IDescFindFromCounters(c), -krk);
  Counts(0, 0, 0, 0, 1, 0, 0, 0, 1, 0, c);  // KQKR: not installed
  EXPECT_EQ(IDescFindFromCounters(c), 0);
  Counts(4, 0, 0, 0, 0, 0, 0, 0, 0, 0, c);  // more of a kind than any table
  EXPECT_EQ(IDescFindFromCounters(c), 0);
  Counts(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c);  // bare kings
  EXPECT_EQ(IDescFindFromCounters(c), 0);
  EXPECT_EQ(IDescFindFromCounters(nullptr), 0);
}

TEST_F(EgtbTest, RefusesBadTableSideAndIndex) {
  ASSERT_EQ(IInitializeTb(kTables), 3);
  for (int t : {0, -1, 6, TB_MAX_TABLES, 100000}) {
    EXPECT_EQ(FRegisteredFun(t, 0), 0);
    EXPECT_EQ(L_TbtProbeTable(t, 0, 0), TB_UNKNOWN);
  }
  EXPECT_EQ(FRegisteredFun(1, 2), 0);
  EXPECT_EQ(L_TbtProbeTable(1, -1, 0), TB_UNKNOWN);
  EXPECT_EQ(L_TbtProbeTable(1, 0, INDEX{1} << 18), TB_UNKNOWN);  // beyond 3 men
  EXPECT_EQ(L_TbtProbeTable(1, 0, ~INDEX{0}), TB_UNKNOWN);
  // Two men on one square, and a pawn on the first rank.
  int c[10];
  Counts(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, c);
  const int kpk = IDescFindFromCounters(c);
  ASSERT_GT(kpk, 0);
  square w[TB_MEN_SLOTS] = {}, b[TB_MEN_SLOTS] = {};
  w[TB_KING_SLOT] = A1;
  w[0] = A1;
  b[TB_KING_SLOT] = H8;
  EXPECT_EQ(Value(kpk, 0, w, b), TB_UNKNOWN);
  w[0] = E1;
  EXPECT_EQ(Value(kpk, 0, w, b), TB_UNKNOWN);
  w[0] = E2;
  EXPECT_NE(Value(kpk, 0, w, b), TB_UNKNOWN);
}

TEST_F(EgtbTest, InvertedIndexMirrorsTheRanks) {
  ASSERT_EQ(IInitializeTb(kTables), 3);
  int c[10];
  Counts(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, c);
  const int kpk = IDescFindFromCounters(c);
  ASSERT_GT(kpk, 0);
  // Black's king e8 and pawn e7, passed with the exchange flag, pack like
  // White's king e1 and pawn e2 against the king mirrored from a1 to a8.
  square real[TB_MEN_SLOTS] = {}, other[TB_MEN_SLOTS] = {};
  real[TB_KING_SLOT] = 60;  // e8
  real[0] = 52;             // e7
  other[TB_KING_SLOT] = A1;
  square mirrored[TB_MEN_SLOTS] = {}, otherMirrored[TB_MEN_SLOTS] = {};
  mirrored[TB_KING_SLOT] = E1;
  mirrored[0] = E2;
  otherMirrored[TB_KING_SLOT] = 56;  // a8
  const PfnCalcIndex f = rgtbdDesc[kpk].calcIndex[0];
  EXPECT_EQ(f(real, other, TB_NO_EP, 1), f(mirrored, otherMirrored, TB_NO_EP, 0));
}

// Every KRK position, looked up through a cache of a few entries (so entries
// are taken over again and again) and through a full-size one, must give
// what the table gives without any cache.
TEST_F(EgtbTest, CacheNeverChangesAValue) {
  ASSERT_EQ(IInitializeTb(kTables), 3);
  int c[10];
  Counts(0, 0, 0, 1, 0, 0, 0, 0, 0, 0, c);
  const int krk = IDescFindFromCounters(c);
  ASSERT_GT(krk, 0);

  std::vector<INDEX> indices;
  std::vector<int> expected;
  square w[TB_MEN_SLOTS] = {}, b[TB_MEN_SLOTS] = {};
  for (square wk = 0; wk < 64; wk += 5) {
    for (square r = 0; r < 64; r += 3) {
      for (square bk = 0; bk < 64; bk += 2) {
        w[TB_KING_SLOT] = wk;
        w[9] = r;
        b[TB_KING_SLOT] = bk;
        indices.push_back(rgtbdDesc[krk].calcIndex[0](w, b, TB_NO_EP, 0));
      }
    }
  }
  for (INDEX i : indices) {
    for (int side : {0, 1}) expected.push_back(L_TbtProbeTable(krk, side, i));
  }
  int decided = 0;
  for (int v : expected) decided += v != TB_UNKNOWN && v != 0;
  EXPECT_GT(decided, 1000);

  for (int entries : {2, TB_CACHE_ENTRIES}) {
    SCOPED_TRACE(entries);
    std::vector<CTbCache> block(entries);
    ptbcTbCache = block.data();
    ctbcTbCache = entries;
    ptbcHead = nullptr;
    VTbClearCache();
    for (int pass = 0; pass < 2; pass++) {
      size_t k = 0;
      for (INDEX i : indices) {
        for (int side : {0, 1}) ASSERT_EQ(L_TbtProbeTable(krk, side, i), expected[k++]);
      }
    }
    ptbcTbCache = nullptr;
    ctbcTbCache = 0;
    ptbcHead = nullptr;
  }
}

// A damaged file would crash the library at start-up (an index size from a
// wrong header) or on its first probe (an index naming blocks it does not
// have, out of order or larger than the library's buffer). The table is
// left out with a message and the library never sees the file; the others
// answer as before. Each fixture writes its damage over the good table.
TEST_F(EgtbTest, DamagedFileIsLeftOutAndTheOthersStillAnswer) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("caldrix_gtb_" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const char *t : {"kqk", "krk", "kbk", "knk", "kpk"})
    fs::copy_file(std::string(kTables) + "/" + t + ".gtb.cp4", dir / (std::string(t) + ".gtb.cp4"),
                  fs::copy_options::overwrite_existing);
  std::ifstream in(std::string(kTables) + "/kqk.gtb.cp4", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto patch = [&](size_t at, uint32_t v) {
    std::string s = good;
    for (int i = 0; i < 4; i++) s[at + i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  const auto entry = [&](int i) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; k--) v = v << 8 | static_cast<unsigned char>(good[40 + 4 * i + k]);
    return v;
  };
  const struct {
    const char *name;
    std::string content;
    const char *why;
  } cases[] = {
      {"16 zero bytes", std::string(16, '\0'), "its header is wrong"},
      {"index ending inside the header", patch(32, 0), "its header is wrong"},
      {"index of too few blocks", patch(32, 56), "its header is wrong"},
      {"blocks out of order", patch(48, entry(0)), "its block index is wrong"},
      {"a block larger than the buffer", patch(44, entry(0) + 70000), "its block index is wrong"},
      {"blocks past the end", patch(56, static_cast<uint32_t>(good.size()) + 1),
       "its block index is wrong"},
  };
  int kqk[10], krk[10];
  Counts(0, 0, 0, 0, 1, 0, 0, 0, 0, 0, kqk);
  Counts(0, 0, 0, 1, 0, 0, 0, 0, 0, 0, krk);
  square w[TB_MEN_SLOTS] = {}, b[TB_MEN_SLOTS] = {};
  w[TB_KING_SLOT] = G6;
  w[12] = w[9] = A7;
  b[TB_KING_SLOT] = H8;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / "kqk.gtb.cp4", std::ios::binary) << c.content;
    testing::internal::CaptureStdout();
    EXPECT_EQ(IInitializeTb(dir.c_str()), 3);
    const int q = IDescFindFromCounters(kqk), r = IDescFindFromCounters(krk);
    EXPECT_EQ(Value(q, 0, w, b), TB_UNKNOWN);
    EXPECT_EQ(Value(r, 1, w, b), TB_LOST_IN_0 + 1);  // Kg8, then Ra8 mates
    VTbCloseFiles();
    EXPECT_EQ(Value(r, 1, w, b), TB_LOST_IN_0 + 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Gaviota table " + (dir / "kqk.gtb.cp4").string() + " is damaged (" + c.why +
                  ") - not used\n");
  }
  fs::remove_all(dir);
}

// Random bytes behind a good header and index, in each compression scheme:
// the library decodes them as best it can and answers with a value or
// none, never out of range; a Huffman block whose count or tree would run
// the decoder past its buffers is refused on the table's first probe.
TEST_F(EgtbTest, RandomBlocksOfEverySchemeAreDecodedSafelyOrRefused) {
  namespace fs = std::filesystem;
  int kqk[10];
  Counts(0, 0, 0, 0, 1, 0, 0, 0, 0, 0, kqk);
  square w[TB_MEN_SLOTS] = {}, b[TB_MEN_SLOTS] = {};
  QueenMatesInOne(w, b);
  uint64_t seed = 0x2545f4914f6cdd1dULL;
  for (int scheme = 1; scheme <= 4; scheme++) {
    SCOPED_TRACE(scheme);
    const std::string ending = ".gtb.cp" + std::to_string(scheme);
    const std::string from = "/usr/share/gaviotatb/gtb" + std::to_string(scheme);
    const fs::path dir =
        fs::temp_directory_path() /
        ("caldrix_gtb_random_" + std::to_string(getpid()) + "_" + std::to_string(scheme));
    fs::create_directories(dir);
    fs::copy_file(from + "/krk" + ending, dir / ("krk" + ending),
                  fs::copy_options::overwrite_existing);
    std::ifstream in(from + "/kqk" + ending, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int refused = 0;
    for (int n = 0; n < 10; n++) {
      std::string s = good;
      for (size_t i = 40 + 4 * 5; i < s.size(); i++) {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        s[i] = static_cast<char>(seed >> 32);
      }
      std::ofstream(dir / ("kqk" + ending), std::ios::binary) << s;
      testing::internal::CaptureStdout();
      ASSERT_EQ(IInitializeTb(dir.c_str()), 3);
      const int q = IDescFindFromCounters(kqk);
      for (int side = 0; side < 2; side++) {
        const int v = Value(q, side, w, b);
        EXPECT_TRUE(v == TB_UNKNOWN || (v >= TB_LOST_IN_0 && v <= TB_MATE_IN_1)) << n << " " << v;
      }
      refused += testing::internal::GetCapturedStdout() ==
                 "Gaviota table " + (dir / ("kqk" + ending)).string() +
                     " is damaged (its blocks are wrong) - not used\n";
    }
    // Random codes are refused in the Huffman scheme only; the others'
    // decoders check their input themselves.
    EXPECT_EQ(refused, scheme == 1 ? 10 : 0);
    fs::remove_all(dir);
  }
}

TEST_F(EgtbTest, ProbesStillWorkAfterFilesAreClosed) {
  ASSERT_EQ(IInitializeTb(kTables), 3);
  int c[10];
  Counts(0, 0, 0, 0, 1, 0, 0, 0, 0, 0, c);
  const int t = IDescFindFromCounters(c);
  square w[TB_MEN_SLOTS] = {}, b[TB_MEN_SLOTS] = {};
  w[TB_KING_SLOT] = G6;
  w[12] = A7;
  b[TB_KING_SLOT] = H8;
  EXPECT_EQ(Value(t, 0, w, b), TB_MATE_IN_1);
  VTbCloseFiles();
  EXPECT_EQ(Value(t, 0, w, b), TB_MATE_IN_1);
}

}  // namespace
