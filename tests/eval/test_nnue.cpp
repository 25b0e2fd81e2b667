// The network evaluation: the incremental accumulator against a refresh
// over random games, the vector code against the portable code, colour
// symmetry, and the file reader's refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/nnue.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "nnue_util.h"
#include "tune/tune.h"

namespace {

Board PositionFromFen(const char *fen, int chess960) {
  Chess960 = chess960;
  Board b{};
  SetBoard(&b, fen);
  Chess960 = 0;
  return b;
}

bool SameAccumulator(const NnueAccumulator &a, const NnueAccumulator &b, int hidden) {
  for (int p = 0; p < 2; p++)
    if (std::memcmp(a.v[p], b.v[p], hidden * sizeof(int16_t)) != 0) return false;
  return true;
}

const char *const kGamePositions[][2] = {
    {START_FEN, "0"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "0"},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", "0"},
    {"r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6", "0"},
    // Chess960: the king and the rook trade squares, or the king stays.
    {"1r3kr1/pppppppp/8/8/8/8/PPPPPPPP/1R3KR1 w GBgb -", "1"},
    {"r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha -", "1"},
};

}  // namespace

// Random legal games from positions rich in castling, en passant and
// promotions: after every move, null move and take-back the accumulator
// kept move by move equals one computed from the board.
TEST(Nnue, IncrementalAccumulatorEqualsRefresh) {
  const auto net = RandomNetwork(32, NNUE_CRELU, 7, 300);
  const int path = NnueBestPath();
  auto stack = std::make_unique<NnueAccumulator[]>(MAX_PLY + 1);
  auto fresh = std::make_unique<NnueAccumulator>();
  int castles[2][2] = {}, castles960 = 0, enPassant = 0, promotions = 0, captures = 0, nulls = 0;
  uint64_t seed = 12345;
  for (const auto &position : kGamePositions) {
    for (int game = 0; game < 12; game++) {
      Board b = PositionFromFen(position[0], position[1][0] == '1');
      NnueRefresh(*net, b, &stack[0], path);
      std::vector<std::pair<MOVE, UNDO>> played;
      for (int ply = 0; ply < 60; ply++) {
        const std::vector<MOVE> legal = LegalMoves(b);
        if (legal.empty()) break;
        // Half the time a special move when there is one.
        std::vector<MOVE> special;
        for (MOVE m : legal)
          if (IsCastle(m) || IsEnPassant(m) || MovePromote(m) || b.Squares[MoveTo(m)]) special.push_back(m);
        const bool pickSpecial = !special.empty() && TuneRandom(&seed) % 2;
        const std::vector<MOVE> &from = pickSpecial ? special : legal;
        const MOVE m = from[TuneRandom(&seed) % from.size()];
        const char *what = IsCastle(m) ? "castling" : IsEnPassant(m) ? "en passant" : "move";
        if (IsCastle(m)) {
          castles[b.side][(MoveTo(m) & 7) == 2]++;
          castles960 += b.chess960;
        }
        enPassant += IsEnPassant(m);
        promotions += MovePromote(m) != 0;
        captures += b.Squares[MoveTo(m)] != 0 && !IsCastle(m);

        const NnueChange change = NnueMoveChange(b, m);
        NnueApply(*net, stack[ply], change, &stack[ply + 1], path);
        played.push_back({m, DoMove(&b, m)});
        NnueRefresh(*net, b, fresh.get(), path);
        char fen[FEN_SIZE];
        BoardToFEN(&b, fen);
        ASSERT_TRUE(SameAccumulator(stack[ply + 1], *fresh, net->hidden)) << what << " to " << fen;

        // A null move now and then: the men stay, the other side evaluates.
        if (!InCheck(&b, b.side) && TuneRandom(&seed) % 8 == 0) {
          nulls++;
          Board null = b;
          null.side ^= 1;
          null.ep = -1;
          NnueRefresh(*net, null, fresh.get(), path);
          EXPECT_EQ(NnueEvaluate(*net, stack[ply + 1], null.side, path),
                    NnueEvaluate(*net, *fresh, null.side, path)) << fen;
        }
      }
      // Take everything back; each earlier accumulator is that board's.
      for (int ply = static_cast<int>(played.size()) - 1; ply >= 0; ply--) {
        UndoMove(&b, played[ply].first, played[ply].second);
        NnueRefresh(*net, b, fresh.get(), path);
        ASSERT_TRUE(SameAccumulator(stack[ply], *fresh, net->hidden)) << "undo at ply " << ply;
      }
    }
  }
  // The games went through every kind of move the change must handle.
  EXPECT_GT(castles[WHITE][0], 0);
  EXPECT_GT(castles[WHITE][1], 0);
  EXPECT_GT(castles[BLACK][0], 0);
  EXPECT_GT(castles[BLACK][1], 0);
  EXPECT_GT(castles960, 0);
  EXPECT_GT(enPassant, 0);
  EXPECT_GT(promotions, 0);
  EXPECT_GT(captures, 0);
  EXPECT_GT(nulls, 0);
}

// The AVX2 code gives the portable code's bits: accumulators by refresh and
// by update, and the output, for both activations, with weights that keep
// the sums in range and with weights that make them wrap.
TEST(Nnue, VectorAndPortableAgree) {
  if (NnueBestPath() != NNUE_AVX2) GTEST_SKIP() << "no AVX2 on this processor";
  struct Case {
    int hidden, activation, spread;
  } cases[] = {{16, NNUE_CRELU, 200}, {128, NNUE_SCRELU, 200}, {512, NNUE_CRELU, 30000},
               {256, NNUE_SCRELU, 30000}};
  uint64_t seed = 99;
  for (const Case &c : cases) {
    const auto net = RandomNetwork(c.hidden, c.activation, seed++, c.spread);
    auto a = std::make_unique<NnueAccumulator>(), v = std::make_unique<NnueAccumulator>();
    for (const auto &position : kGamePositions) {
      Board b = PositionFromFen(position[0], position[1][0] == '1');
      for (MOVE m : LegalMoves(b)) {
        NnueRefresh(*net, b, a.get(), NNUE_PORTABLE);
        NnueRefresh(*net, b, v.get(), NNUE_AVX2);
        ASSERT_TRUE(SameAccumulator(*a, *v, c.hidden)) << c.hidden << " " << position[0];
        const NnueChange change = NnueMoveChange(b, m);
        NnueApply(*net, *a, change, a.get(), NNUE_PORTABLE);
        NnueApply(*net, *v, change, v.get(), NNUE_AVX2);
        ASSERT_TRUE(SameAccumulator(*a, *v, c.hidden)) << c.hidden << " " << position[0];
        for (int side = 0; side < 2; side++)
          ASSERT_EQ(NnueEvaluate(*net, *a, side, NNUE_PORTABLE), NnueEvaluate(*net, *v, side, NNUE_AVX2))
              << c.hidden << " " << position[0];
      }
    }
  }
}

// Each side sees the board from its own side: a position and its mirror
// image with the colours exchanged evaluate the same for the side to move.
TEST(Nnue, MirroredPositionEvaluatesAlike) {
  const auto net = RandomNetwork(64, NNUE_SCRELU, 3, 300);
  const char *const fens[][2] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
       "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq -"},
      {"8/2k5/8/3Pp3/8/8/5K2/6Q1 b - -", "6q1/5k2/8/8/3pP3/8/2K5/8 w - -"},
  };
  auto a = std::make_unique<NnueAccumulator>(), m = std::make_unique<NnueAccumulator>();
  for (const auto &pair : fens) {
    const Board b = PositionFromFen(pair[0], 0), mirror = PositionFromFen(pair[1], 0);
    NnueRefresh(*net, b, a.get(), NnueBestPath());
    NnueRefresh(*net, mirror, m.get(), NnueBestPath());
    const int score = NnueEvaluate(*net, *a, b.side, NnueBestPath());
    EXPECT_EQ(score, NnueEvaluate(*net, *m, mirror.side, NnueBestPath())) << pair[0];
    EXPECT_NE(score, NnueEvaluate(*net, *a, b.side ^ 1, NnueBestPath())) << pair[0];
  }
}

// A file written and read back gives the same network; damaged files are
// refused with the reason, and the network in force stays as it was.
TEST(Nnue, FileRoundTripAndRefusals) {
  const auto net = RandomNetwork(32, NNUE_SCRELU, 5, 500);
  const std::vector<uint8_t> good = NnueSerialize(*net);
  ASSERT_EQ(good.size(), NNUE_HEADER_BYTES + (768 + 3) * 32 * 2 + 4);

  auto read = std::make_unique<NnueNetwork>();
  std::string error;
  ASSERT_TRUE(NnueParse(good.data(), good.size(), read.get(), &error)) << error;
  EXPECT_EQ(NnueSerialize(*read), good);

  // Damage that keeps the checksum right where the header is the fault.
  auto withChecksum = [](std::vector<uint8_t> bytes) {
    const uint64_t sum = NnueChecksum(bytes.data() + NNUE_HEADER_BYTES, bytes.size() - NNUE_HEADER_BYTES);
    for (int i = 0; i < 8; i++) bytes[40 + i] = static_cast<uint8_t>(sum >> (8 * i));
    return bytes;
  };
  auto set32 = [](std::vector<uint8_t> bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return bytes;
  };
  std::vector<uint8_t> bigWeight = good;
  const size_t outAt = NNUE_HEADER_BYTES + (768 + 1) * 32 * 2;
  bigWeight[outAt] = 200;
  bigWeight[outAt + 1] = 0;
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *says;
  } cases[] = {
      {"empty", {}, "too short"},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + NNUE_HEADER_BYTES), "truncated"},
      {"last byte missing", std::vector<uint8_t>(good.begin(), good.end() - 1), "truncated"},
      {"a byte too many", [&] { auto b = good; b.push_back(0); return b; }(), "after the network"},
      {"wrong magic", [&] { auto b = good; b[0] = 'X'; return b; }(), "not a network file"},
      {"wrong version", set32(good, 8, 2), "version 2"},
      {"payload damaged", [&] { auto b = good; b[1000] ^= 1; return b; }(), "checksum"},
      {"checksum damaged", [&] { auto b = good; b[45] ^= 0x80; return b; }(), "checksum"},
      {"hidden size", set32(good, 16, 40), "hidden size 40"},
      {"inputs", set32(good, 12, 769), "769 inputs"},
      {"activation", set32(good, 20, 2), "activation 2"},
      {"quantisation", set32(good, 24, 127), "quantisation"},
      {"scale", set32(good, 32, 0), "scale 0"},
      {"payload size", set32(good, 36, 100), "payload size"},
      {"squared weight too large", withChecksum(bigWeight), "beyond 127"},
  };
  const std::vector<uint8_t> before = NnueSerialize(*read);
  for (const Case &c : cases) {
    error.clear();
    EXPECT_FALSE(NnueParse(c.bytes.data(), c.bytes.size(), read.get(), &error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(NnueSerialize(*read), before) << c.name;
  }

  // Through the file system: written atomically, read back, and a write that
  // cannot happen is reported.
  const std::string path = testing::TempDir() + "caldrix_test.nnue";
  ASSERT_TRUE(NnueWriteFile(path.c_str(), *net, &error)) << error;
  auto loaded = std::make_unique<NnueNetwork>();
  ASSERT_TRUE(NnueLoadFile(path.c_str(), loaded.get(), &error)) << error;
  EXPECT_EQ(NnueSerialize(*loaded), good);
  FILE *f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  std::fputc(0, f);
  std::fclose(f);
  EXPECT_FALSE(NnueLoadFile(path.c_str(), loaded.get(), &error));
  EXPECT_EQ(error.rfind(path + ": damaged", 0), 0u) << error;
  EXPECT_EQ(NnueSerialize(*loaded), good);
  std::remove(path.c_str());
  const std::string nowhere = testing::TempDir() + "no/such/dir/x.nnue";
  EXPECT_FALSE(NnueWriteFile(nowhere.c_str(), *net, &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}
