// The games file of training data: what goes in comes out (boards, moves,
// scores, results, every kind of special move), damage is refused with a
// message, positions files pack into games, and validation keeps games whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "board/board.h"
#include "moves/moves.h"
#include "tune/gamedata.h"
#include "tune/nnuedata.h"
#include "tune/nnuetrain.h"
#include "tune/tune.h"

namespace {

int Square(const char *s) { return (8 - (s[1] - '0')) * 8 + (s[0] - 'a'); }

// The legal move "e2e4" (promotions "a7a8n"; castling as the king's step,
// "e1g1", also in Chess960) of b.
MOVE Legal(Board &b, const std::string &text) {
  const int from = Square(text.c_str()), to = Square(text.c_str() + 2);
  const int promote = text.size() > 4 ? std::string("xqrnb").find(text[4]) : 0;
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&b, b.side, list);
  for (MOVE *m = list; m != end; ++m)
    if (MoveFrom(*m) == from && MoveTo(*m) == to && MovePromote(*m) == promote &&
        IsLegalMove(&b, *m))
      return *m;
  ADD_FAILURE() << text << " is not legal";
  return NO_MOVE;
}

struct Case {
  const char *name;
  const char *fen;
  const char *moves;  // space-separated
  uint8_t result;
};

// Every kind of move a chain must carry.
const Case kCases[] = {
    {"castling both kinds", "r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 0 1",
     "e1g1 e8c8 a2a3 h7h6", 2},
    {"Chess960 castling", "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
     "e1g1 e8c8 g1h1", 1},
    {"en passant", "4k3/8/8/8/4p3/8/3P4/4K3 w - - 0 1", "d2d4 e4d3 e1d2 e8e7", 0},
    {"promotions", "8/P6k/8/8/8/8/6p1/K7 w - - 0 1", "a7a8q g2g1n a8b8 g1e2", 1},
    {"start with en passant square", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6 e8d7", 2},
};

TrainingGame MakeGame(const Case &c, std::vector<TrainingPosition> *positions) {
  TrainingGame g;
  ReadFEN(&g.start, c.fen);
  g.result = c.result;
  Board b = g.start;
  int16_t score = -31999;
  auto label = [&]() {
    TrainingPosition t{};
    PackPosition(&b, c.result, &t.packed);
    t.score = score;
    positions->push_back(t);
    g.scores.push_back(score);
    score = static_cast<int16_t>(score + 12345);
  };
  label();
  std::string moves = c.moves;
  for (size_t at = 0; at < moves.size();) {
    const size_t space = moves.find(' ', at);
    const std::string text =
        moves.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? moves.size() : space + 1;
    const MOVE m = Legal(b, text);
    if (m == NO_MOVE) break;
    g.moves.push_back(m);
    DoMove(&b, m);
    label();
  }
  return g;
}

bool SamePosition(const TrainingPosition &a, const TrainingPosition &b) {
  return a.packed.occupied == b.packed.occupied &&
         std::memcmp(a.packed.men, b.packed.men, 16) == 0 && a.packed.ep == b.packed.ep &&
         a.packed.side_castle == b.packed.side_castle && a.packed.result == b.packed.result &&
         a.score == b.score;
}

std::string Temp(const char *name) { return testing::TempDir() + name; }

std::string Bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Store(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string WriteCases(const char *name, std::vector<TrainingPosition> *positions) {
  const std::string path = Temp(name);
  GameFileWriter w;
  std::string error;
  EXPECT_TRUE(w.Open(path.c_str(), &error)) << error;
  for (const Case &c : kCases)
    EXPECT_TRUE(w.Add(MakeGame(c, positions), &error)) << c.name << ": " << error;
  EXPECT_TRUE(w.Close(&error)) << error;
  return path;
}

}  // namespace

// Each game comes back whole: its start (with Chess960 rook squares), its
// moves, every position's board and score, its result, its index.
TEST(GameData, RoundTripsEveryKindOfMove) {
  std::vector<TrainingPosition> expected;
  const std::string path = WriteCases("caldrix_cases.games", &expected);
  std::string error;

  GameFileReader reader;
  ASSERT_TRUE(reader.Open(path.c_str(), &error)) << error;
  std::vector<TrainingPosition> positions;
  std::map<int64_t, int> perGame;
  TrainingPosition t;
  int64_t game;
  while (reader.Next(&t, &game, &error)) positions.push_back(t), perGame[game]++;
  ASSERT_EQ(error, "");
  ASSERT_EQ(positions.size(), expected.size());
  for (size_t i = 0; i < positions.size(); i++)
    EXPECT_TRUE(SamePosition(positions[i], expected[i])) << i;
  std::vector<TrainingPosition> scratch;
  for (size_t c = 0; c < std::size(kCases); c++)
    EXPECT_EQ(perGame[static_cast<int64_t>(c)],
              static_cast<int>(MakeGame(kCases[c], &scratch).scores.size()))
        << kCases[c].name;

  GameFileReader games;
  ASSERT_TRUE(games.Open(path.c_str(), &error)) << error;
  for (const Case &c : kCases) {
    const TrainingGame want = MakeGame(c, &scratch);
    TrainingGame got;
    ASSERT_TRUE(games.NextGame(&got, &error)) << c.name << ": " << error;
    EXPECT_EQ(got.moves, want.moves) << c.name;
    EXPECT_EQ(got.scores, want.scores) << c.name;
    EXPECT_EQ(got.result, want.result) << c.name;
    EXPECT_EQ(got.start.chess960, want.start.chess960) << c.name;
    EXPECT_EQ(std::memcmp(got.start.castleRook, want.start.castleRook, 4), 0) << c.name;
    EXPECT_EQ(got.start.key, want.start.key) << c.name;
  }
  TrainingGame none;
  EXPECT_FALSE(games.NextGame(&none, &error));
  EXPECT_EQ(error, "");
  std::remove(path.c_str());
}

// A damaged file is refused with a message naming the file and what is
// wrong, whatever part of it is damaged.
TEST(GameData, RefusesDamagedFiles) {
  std::vector<TrainingPosition> positions;
  const std::string path = WriteCases("caldrix_damaged.games", &positions);
  const std::string good = Bytes(path);
  // The first game: 16 header bytes, 2 + 1 + 1 + 1 + 8 men bytes, the men's
  // 15 nibble bytes (30 men), its first score, then (move, score) pairs.
  const size_t firstMove = 16 + 13 + 15 + 2;
  auto with = [&](size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const struct {
    const char *name;
    std::string bytes;
    const char *says;
  } cases[] = {
      {"wrong magic", with(0, "CLDXGAMF"), "not a training file (of positions or of games)"},
      {"wrong version", with(8, std::string("\x02", 1)), "of version 2, this reads 1"},
      {"truncated in a chain", good.substr(0, good.size() - 3), "truncated"},
      {"truncated in a start position", good.substr(0, 16 + 7), "game 1: truncated"},
      {"illegal move", with(firstMove, std::string("\x34\x05", 2)),
       "game 1: illegal move at ply 1"},
      {"score out of range", with(firstMove + 2, std::string("\x01\x7d", 2)),
       "game 1: score out of range at ply 1"},
      {"result above 2", with(18, std::string("\x03", 1)), "game 1: bad result"},
      {"no position to play from", with(16 + 13, std::string(15, '\0')),
       "game 1: start position: "},
      // The second game (Chess960, 22 men) starts 16 + 46 bytes in; its White
      // O-O rook square named as e4, where no rook stands.
      {"castling rook elsewhere", with(62 + 13 + 11, std::string("\x24", 1)),
       "game 2: start position: castling rights without their king and rook at home"},
  };
  for (const auto &c : cases) {
    Store(path, c.bytes);
    std::vector<TrainingPosition> read;
    std::vector<uint32_t> games;
    uint32_t after = 0;
    std::string error;
    EXPECT_FALSE(ReadTrainingData(path.c_str(), read, games, 0, &after, &error)) << c.name;
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.name << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(read.empty() && games.empty()) << c.name;
  }
  std::remove(path.c_str());

  // The writer refuses what the reader would.
  GameFileWriter w;
  std::string error;
  ASSERT_TRUE(w.Open(path.c_str(), &error));
  std::vector<TrainingPosition> scratch;
  TrainingGame bad = MakeGame(kCases[0], &scratch);
  bad.moves[1] = bad.moves[0];
  EXPECT_FALSE(w.Add(bad, &error));
  EXPECT_NE(error.find("illegal move at ply 2"), std::string::npos) << error;
  bad = MakeGame(kCases[0], &scratch);
  bad.scores[0] = 32001;
  EXPECT_FALSE(w.Add(bad, &error));
  EXPECT_NE(error.find("score out of range"), std::string::npos) << error;
}

// A positions file packs into games where its records follow each other by
// one move, and its positions come back in order with their labels.
TEST(GameData, PackingChainsFollowingRecords) {
  std::vector<TrainingPosition> positions;
  std::vector<TrainingPosition> scratch;
  MakeGame(kCases[0], &positions);
  MakeGame(kCases[2], &positions);  // another game: a new start
  // A record repeated is no move on: a game of its own.
  positions.push_back(positions.back());
  const std::string in = Temp("caldrix_pack.bin"), out = Temp("caldrix_pack.games");
  std::string error;
  ASSERT_TRUE(WriteTrainingFile(in.c_str(), positions, &error)) << error;
  PackCounts counts;
  ASSERT_TRUE(PackTrainingFile(in.c_str(), out.c_str(), &counts, &error)) << error;
  EXPECT_EQ(counts.games, 3);
  EXPECT_EQ(counts.bytes, static_cast<int64_t>(Bytes(out).size()));

  std::vector<TrainingPosition> read;
  std::vector<uint32_t> games;
  uint32_t after = 0;
  ASSERT_TRUE(ReadTrainingData(out.c_str(), read, games, 0, &after, &error)) << error;
  ASSERT_EQ(read.size(), positions.size());
  for (size_t i = 0; i < read.size(); i++) EXPECT_TRUE(SamePosition(read[i], positions[i])) << i;
  const size_t first = MakeGame(kCases[0], &scratch).scores.size();
  EXPECT_EQ(games.front(), 0u);
  EXPECT_EQ(games[first - 1], 0u);
  EXPECT_EQ(games[first], 1u);
  EXPECT_EQ(games.back(), 2u);
  EXPECT_EQ(after, 3u);
  std::remove(in.c_str());
  std::remove(out.c_str());
}

// Validation holds out whole games, about the share asked for, and the
// games of a second file are counted on from the first's.
TEST(GameData, ValidationNeverSplitsAGame) {
  std::vector<TrainingPosition> expected;
  const std::string path = WriteCases("caldrix_split.games", &expected);
  std::vector<TrainingPosition> read;
  std::vector<uint32_t> games;
  uint32_t after = 0;
  std::string error;
  // Many copies of the file: hundreds of games of several positions each.
  for (int copy = 0; copy < 400; copy++)
    ASSERT_TRUE(ReadTrainingData(path.c_str(), read, games, after, &after, &error)) << error;
  ASSERT_EQ(after, 400u * std::size(kCases));
  EXPECT_EQ(games.back(), after - 1);
  for (int percent : {5, 10, 50}) {
    std::vector<uint32_t> order;
    const size_t held = ValidationSplit(read.size(), games, percent, &order);
    std::map<uint32_t, int> side;  // 1 held out, 2 trained on
    for (size_t j = 0; j < order.size(); j++) {
      int &s = side[games[order[j]]];
      const int here = j < held ? 1 : 2;
      EXPECT_TRUE(s == 0 || s == here)
          << "game " << games[order[j]] << " split at " << percent << "%";
      s = here;
    }
    size_t heldGames = 0;
    for (const auto &[g, s] : side) heldGames += s == 1;
    EXPECT_NEAR(static_cast<double>(heldGames) / after, percent / 100.0, 0.04) << percent;
  }
  std::remove(path.c_str());
}
