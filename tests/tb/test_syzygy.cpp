#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "moves/moveparse.h"
#include "moves/moves.h"
#include "tb/syzygy.h"

namespace {

// tests/data/syzygy holds the few tables these tests read (see the README
// of tests/data): KQvK, KRvK, KPvK, KRvKB and KQvKR, and KBvK and KNvK that
// KRvKB and the promotions of KPvK lead to.
const std::string TABLES = CALDRIX_DATA_DIR "/syzygy";

std::vector<std::string> Messages;
void Collect(const char *line) { Messages.push_back(line); }

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Board Position(const char *fen) {
  Board b;
  SetBoard(&b, fen);
  return b;
}

// The legal moves of b.
std::vector<MOVE> LegalMoves(Board b) {
  MOVE list[MAX_MOVES];
  const MOVE *end = GenerateMoves(&b, b.side, list);
  std::vector<MOVE> legal;
  for (const MOVE *p = list; p < end; p++) {
    if (IsLegalMove(&b, *p)) legal.push_back(*p);
  }
  return legal;
}

class Syzygy : public testing::Test {
 protected:
  void SetUp() override {
    Messages.clear();
    SyzygyMessage = Collect;
  }
  void TearDown() override {
    FreeSyzygy();
    for (const std::string &dir : scratch_) std::filesystem::remove_all(dir);
  }

  // A directory of its own holding copies of the named tables (stem and
  // suffix, e.g. "KQvK.rtbw").
  std::string Scratch(const std::vector<std::string> &files) {
    const std::string dir =
        (std::filesystem::temp_directory_path() /
         ("caldrix_syzygy_" + std::to_string(getpid()) + "_" + std::to_string(scratch_.size())))
            .string();
    std::filesystem::create_directories(dir);
    for (const std::string &f : files) {
      std::ofstream(dir + "/" + f, std::ios::binary) << ReadFile(TABLES + "/" + f);
    }
    scratch_.push_back(dir);
    return dir;
  }

 private:
  std::vector<std::string> scratch_;
};

TEST_F(Syzygy, FindsTheLargestTablesInEveryDirectoryOfThePath) {
  EXPECT_EQ(InitSyzygy((std::string("/nonexistent:") + TABLES).c_str()), 4);
  EXPECT_EQ(SyzygyLargest, 4);
  EXPECT_TRUE(Messages.empty());
  // Three-man tables in one directory, the four-man one in another.
  const std::string three = Scratch({"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"});
  const std::string four = Scratch({"KQvKR.rtbw", "KQvKR.rtbz"});
  EXPECT_EQ(InitSyzygy((three + ":" + four).c_str()), 4);
  EXPECT_EQ(InitSyzygy(three.c_str()), 3);
  int wdl = 0;
  Board b = Position("8/8/8/3k4/8/8/2r5/KQ6 w - -");
  EXPECT_FALSE(ProbeSyzygyWDL(&b, &wdl));  // four men, three-man tables only
  EXPECT_EQ(InitSyzygy(""), 0);
  EXPECT_TRUE(Messages.empty());
}

// WDL and DTZ of positions whose result chess knows, with either side to
// move; every result is read from the side to move's view.
TEST_F(Syzygy, ResultsAgreeWithTheEndingsTheyDescribe) {
  ASSERT_EQ(InitSyzygy(TABLES.c_str()), 4);
  const struct {
    const char *fen;
    int wdl;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/3QK3 w - -", SYZYGY_WIN},            // KQvK
      {"4k3/8/8/8/8/8/8/3QK3 b - -", SYZYGY_LOSS},
      {"4k3/8/8/8/8/8/8/4K3 w - -", SYZYGY_DRAW},            // KvK
      {"4k3/8/8/8/8/8/8/4K3 b - -", SYZYGY_DRAW},
      {"8/8/3kb3/8/8/3K4/8/4R3 w - -", SYZYGY_DRAW},         // KRvKB
      {"8/8/3kb3/8/8/3K4/8/4R3 b - -", SYZYGY_DRAW},
      {"4k3/8/4K3/4P3/8/8/8/8 w - -", SYZYGY_WIN},           // KPvK, king in front on the sixth
      {"4k3/8/4K3/4P3/8/8/8/8 b - -", SYZYGY_LOSS},
      {"8/8/8/8/8/4k3/4P3/4K3 w - -", SYZYGY_DRAW},          // KPvK, the defender in front
      {"8/8/8/8/8/4k3/4P3/4K3 b - -", SYZYGY_DRAW},
      {"8/4k3/8/8/8/8/4p3/4K3 b - -", SYZYGY_DRAW},          // colours exchanged: Black's pawn
      {"8/8/8/8/8/8/4pk2/K7 b - -", SYZYGY_WIN},             // it queens next move
      {"8/8/8/8/8/8/4pk2/K7 w - -", SYZYGY_LOSS},
      {"7k/8/6K1/8/8/8/8/1Q6 w - -", SYZYGY_WIN},             // mate in one
  };
  for (const auto &c : cases) {
    const Board b = Position(c.fen);
    int wdl = 99, dtzWdl = 99, dtz = 999;
    ASSERT_TRUE(ProbeSyzygyWDL(&b, &wdl)) << c.fen;
    EXPECT_EQ(wdl, c.wdl) << c.fen;
    ASSERT_TRUE(ProbeSyzygyDTZ(&b, 0, &dtzWdl, &dtz)) << c.fen;
    EXPECT_EQ(dtzWdl, c.wdl) << c.fen;
    // The distance to zeroing has the result's sign, and a won or lost
    // position is never more than a hundred plies from it in these tables.
    EXPECT_EQ((dtz > 0) - (dtz < 0), (c.wdl > 0) - (c.wdl < 0)) << c.fen;
    EXPECT_LE(std::abs(dtz), 100) << c.fen;
  }

  int wdl = 0, dtz = 0;
  Board mateIn1 = Position("7k/8/6K1/8/8/8/8/1Q6 w - -");
  ASSERT_TRUE(ProbeSyzygyDTZ(&mateIn1, 0, &wdl, &dtz));
  EXPECT_EQ(dtz, 1);
  Board mated = Position("R6k/8/6K1/8/8/8/8/8 b - -");
  ASSERT_TRUE(ProbeSyzygyWDL(&mated, &wdl));
  EXPECT_EQ(wdl, SYZYGY_LOSS);
  ASSERT_TRUE(ProbeSyzygyDTZ(&mated, 0, &wdl, &dtz));
  EXPECT_EQ(wdl, SYZYGY_LOSS);
  EXPECT_EQ(dtz, 0);
  // Along a won line the distance falls by one each ply until the pawn
  // moves: White's best non-pawn move leaves Black one ply nearer the loss.
  Board kpk = Position("4k3/8/4K3/4P3/8/8/8/8 w - -");
  ASSERT_TRUE(ProbeSyzygyDTZ(&kpk, 0, &wdl, &dtz));
  int bestChild = -1000;
  for (const MOVE m : LegalMoves(kpk)) {
    Board child = kpk;
    DoMove(&child, m);
    int cw = 0, cd = 0;
    if (MoveFrom(m) == kpk.WhiteKingSquare && ProbeSyzygyDTZ(&child, 1, &cw, &cd) && cw < 0)
      bestChild = std::max(bestChild, cd);
  }
  EXPECT_TRUE(dtz == 1 || bestChild == -(dtz - 1)) << "dtz " << dtz << " best child " << bestChild;

  // A position that cannot arise (the side not to move in check, a pawn on
  // its last rank) is not probed: the library would stop the program.
  for (const char *fen : {"Q6k/8/6K1/8/8/8/8/8 w - -", "4k2P/8/8/8/8/8/8/4K3 w - -"}) {
    Board b = Position(fen);
    EXPECT_FALSE(ProbeSyzygyWDL(&b, &wdl)) << fen;
    EXPECT_FALSE(ProbeSyzygyDTZ(&b, 0, &wdl, &dtz)) << fen;
  }
  // Castling rights keep a position out of the tables.
  Board castling = Position("4k3/8/8/8/8/8/8/R3K3 w Q -");
  EXPECT_FALSE(ProbeSyzygyWDL(&castling, &wdl));
  EXPECT_EQ(SyzygyRootMoves(&castling, 0, false, true, nullptr, &wdl), 0);
}

// The root keeps exactly the moves after which the opponent's table result
// is a loss; with the fifty-move count high, only the winning moves that
// reach the next capture, pawn move or mate soonest.
TEST_F(Syzygy, RootKeepsOnlyTheMovesThatKeepTheWin) {
  ASSERT_EQ(InitSyzygy(TABLES.c_str()), 4);
  for (const char *fen : {"8/8/8/8/3k4/8/2R5/4K3 w - -",    // KRvK: the rook hangs on some squares
                          "8/8/8/3k4/8/8/2r5/KQ6 w - -",     // KQvKR
                          "8/4P3/8/8/8/k7/8/4K3 w - -",      // KPvK: minor promotions draw
                          "8/k1P5/2K5/8/8/8/8/8 w - -"}) {   // c8=Q stalemates, c8=R wins
    const Board b = Position(fen);
    MOVE kept[MAX_MOVES];
    int wdl = 0;
    const int n = SyzygyRootMoves(&b, 0, false, true, kept, &wdl);
    EXPECT_EQ(wdl, SYZYGY_WIN) << fen;
    std::vector<MOVE> winning, others;
    std::vector<int> childDtz;
    for (const MOVE m : LegalMoves(b)) {
      Board child = b;
      DoMove(&child, m);
      int cw = 0;
      ASSERT_TRUE(ProbeSyzygyWDL(&child, &cw)) << fen;
      (cw == SYZYGY_LOSS ? winning : others).push_back(m);
    }
    ASSERT_FALSE(others.empty()) << fen << ": every move wins, nothing to filter";
    EXPECT_EQ(std::vector<MOVE>(kept, kept + n), winning) << fen;

    // Ninety plies since the last capture: the kept moves are the winning
    // moves that zero soonest, and none of those is left out.
    const int late = SyzygyRootMoves(&b, 90, false, true, kept, &wdl);
    ASSERT_GT(late, 0) << fen;
    int nearest = 1000;
    std::vector<std::pair<MOVE, int>> distance;
    for (const MOVE m : winning) {
      Board child = b;
      DoMove(&child, m);
      int cw = 0, cd = 0;
      ASSERT_TRUE(ProbeSyzygyDTZ(&child, 91, &cw, &cd)) << fen;
      // A capture or pawn move zeroes the count itself.
      const bool zeroing = b.Squares[MoveTo(m)] != 0 || std::abs(b.Squares[MoveFrom(m)]) == PAWN;
      const int d = zeroing ? 0 : -cd;
      distance.emplace_back(m, d);
      nearest = std::min(nearest, d);
    }
    // A move zeroing within the hundred plies (its ply, then d more, from
    // ninety) is sure; when there is none, the nearest is the best hope.
    for (const auto &[m, d] : distance) {
      const bool in = std::find(kept, kept + late, m) != kept + late;
      EXPECT_EQ(in, d == nearest || 90 + 1 + d <= 99) << fen << " move " << m << " distance " << d;
    }
  }
}

TEST_F(Syzygy, ScoresLieBetweenEvaluationsAndMates) {
  EXPECT_EQ(SyzygyScore(SYZYGY_WIN, 3, true), SYZYGY_WIN_SCORE - 3);
  EXPECT_EQ(SyzygyScore(SYZYGY_LOSS, 3, true), -(SYZYGY_WIN_SCORE - 3));
  EXPECT_EQ(SyzygyScore(SYZYGY_DRAW, 3, true), 0);
  EXPECT_EQ(SyzygyScore(SYZYGY_CURSED_WIN, 3, true), SYZYGY_CURSED_SCORE);
  EXPECT_EQ(SyzygyScore(SYZYGY_BLESSED_LOSS, 3, true), -SYZYGY_CURSED_SCORE);
  EXPECT_EQ(SyzygyScore(SYZYGY_CURSED_WIN, 3, false), SYZYGY_WIN_SCORE - 3);
  for (const int ply : {0, MAX_PLY - 1}) {
    const int s = SyzygyScore(SYZYGY_WIN, ply, true);
    EXPECT_LT(s, MATE_BOUND);
    EXPECT_GT(s, SYZYGY_WIN_BOUND);
  }
}

// A table result stored at one ply and read at another is the same hit
// seen from there: its plies count from the reader's root. Mates, draws and
// evaluations pass the table unchanged. Shown to a user, a table result
// lies in the 200-pawn band (the nearer hit the higher), below every mate
// a front end shows (XBoard's 100000 + N) and beyond any evaluation.
TEST_F(Syzygy, TableScoresKeepTheirDistanceThroughTheHashAndShowInTheirOwnBand) {
  for (const int wdl : {SYZYGY_WIN, SYZYGY_LOSS}) {
    for (const int hit : {1, 7, MAX_PLY - 1}) {
      for (const int store : {0, 1, hit}) {
        if (store > hit) continue;
        const int kept = SyzygyScoreToHash(SyzygyScore(wdl, hit, true), store);
        for (const int read : {0, 3, MAX_PLY - 1}) {
          // The reader is `read` plies from its root; the hit lies as far
          // beyond it as it lay beyond the storing node.
          EXPECT_EQ(SyzygyScoreFromHash(kept, read),
                    SyzygyScore(wdl, read + hit - store, true))
              << wdl << " " << hit << " " << store << " " << read;
        }
      }
      const int shown = SyzygyShownScore(SyzygyScore(wdl, hit, true));
      EXPECT_EQ(shown, (wdl > 0 ? 1 : -1) * (SYZYGY_SHOWN_WIN - hit)) << wdl << " " << hit;
    }
  }
  for (const int other : {0, 1, -1, 310, -2500, 30000, CMSCORE - 1, -(CMSCORE - 5),
                          CMSCORE - MAX_PLY, MATE_BOUND + 1}) {
    EXPECT_EQ(SyzygyScoreToHash(other, 9), other) << other;
    EXPECT_EQ(SyzygyScoreFromHash(other, 9), other) << other;
    EXPECT_EQ(SyzygyShownScore(other), other) << other;
  }
  EXPECT_GT(SyzygyShownScore(SyzygyScore(SYZYGY_WIN, MAX_PLY - 1, true)), 10000);
  EXPECT_LT(SyzygyShownScore(SyzygyScore(SYZYGY_WIN, 0, true)), 100000);
}

// A damaged file is reported when the tables are loaded, and its table is
// never handed to a probe; the others go on answering.
TEST_F(Syzygy, DamagedOrMissingFileIsReportedOnceAndNotProbed) {
  const std::string dir =
      Scratch({"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz", "KPvK.rtbw"});
  const Board kqk = Position("4k3/8/8/8/8/8/8/3QK3 w - -");
  const Board krk = Position("8/8/8/8/3k4/8/2R5/4K3 w - -");
  const Board kpk = Position("4k3/8/4K3/4P3/8/8/8/8 w - -");
  const struct {
    const char *name;
    void (*damage)(const std::string &file);
    const char *message;
  } cases[] = {
      {"truncated",
       [](const std::string &f) { std::filesystem::resize_file(f, 100); },
       "(its size is not that of a table file) - not used"},
      {"corrupted header",
       [](const std::string &f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.write("\xde\xad\xbe\xef", 4);
       },
       "(its header is wrong) - not used"},
  };
  for (const auto &c : cases) {
    const std::string file = dir + "/KQvK.rtbw";
    std::ofstream(file, std::ios::binary) << ReadFile(TABLES + "/KQvK.rtbw");
    c.damage(file);
    Messages.clear();
    EXPECT_EQ(InitSyzygy(dir.c_str()), 3) << c.name;
    int wdl = 0, dtz = 0;
    MOVE moves[MAX_MOVES];
    for (int probe = 0; probe < 3; probe++) {
      EXPECT_FALSE(ProbeSyzygyWDL(&kqk, &wdl)) << c.name;
      EXPECT_FALSE(ProbeSyzygyDTZ(&kqk, 0, &wdl, &dtz)) << c.name;
      EXPECT_EQ(SyzygyRootMoves(&kqk, 0, false, true, moves, &wdl), 0) << c.name;
    }
    EXPECT_TRUE(ProbeSyzygyWDL(&krk, &wdl));
    EXPECT_EQ(wdl, SYZYGY_WIN);
    // The KPvK table has no DTZ file: its result stands, the root keeps
    // every move that holds it, and no distance is given.
    EXPECT_TRUE(ProbeSyzygyWDL(&kpk, &wdl));
    EXPECT_EQ(wdl, SYZYGY_WIN);
    EXPECT_FALSE(ProbeSyzygyDTZ(&kpk, 0, &wdl, &dtz));
    EXPECT_GT(SyzygyRootMoves(&kpk, 0, false, true, moves, &wdl), 0);
    EXPECT_EQ(wdl, SYZYGY_WIN);

    const std::vector<std::string> want = {
        "Syzygy table " + file + " is damaged " + c.message,
        "Syzygy table KPvK.rtbz is missing - KPvK is probed for win, draw or loss only"};
    std::vector<std::string> got = Messages;
    std::sort(got.begin(), got.end());
    std::vector<std::string> sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(got, sorted) << c.name;
  }
}

}  // namespace

namespace {

// A file damaged inside (its size and magic right) would stop the library
// on its first probe: it is refused, with every table whose probes lead to
// it (KQvKR through its captures, KPvK through its promotions), and the
// others go on answering. Damage to the headers is found when the tables
// are loaded, damage to the block index on the first probe that could
// reach it, before the library reads it. Each fixture writes the damage
// itself over a good table.
TEST_F(Syzygy, FileDamagedInsideIsRefusedWithTheTablesThatLeadToIt) {
  const std::string dir = Scratch({"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz", "KQvKR.rtbw",
                                   "KQvKR.rtbz", "KPvK.rtbw", "KPvK.rtbz"});
  const Board kqk = Position("4k3/8/8/8/8/8/8/3QK3 w - -");
  const Board kqkr = Position("8/8/8/3k4/8/8/2r5/KQ6 w - -");
  const Board kpk = Position("8/4P3/8/8/8/k7/8/4K3 w - -");
  const Board krk = Position("8/8/8/8/3k4/8/2R5/4K3 w - -");
  const std::string good = ReadFile(TABLES + "/KQvK.rtbw");
  const auto patch = [&](size_t at, const std::string &bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const struct {
    const char *name;
    std::string content;
    const char *why;
    bool atProbe;
  } cases[] = {
      {"magic and 140 zero bytes", std::string("\x71\xe8\x23\x5d", 4) + std::string(140, '\0'),
       "its header is wrong", false},
      {"a rook among the pieces", patch(7, "\x54"), "its piece bytes do not match its material",
       false},
      {"a piece twice", patch(6, "\x66"), "its piece bytes do not match its material", false},
      {"order past the last group", patch(5, "\x0f"), "its order bytes are wrong", false},
      {"too many symbols", patch(0x24, std::string("\x00\x10", 2)), "its symbol table is wrong",
       false},
      {"code lengths reversed", patch(0x14, "\x01\x07"), "its Huffman codes are wrong", false},
      {"block index past the blocks", patch(0x5a, std::string(6, '\xff')),
       "its block index is wrong", true},
      {"index table cut short", good.substr(0, 128) + good.substr(good.size() - 16),
       "its tables run past its end", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir + "/KQvK.rtbw", std::ios::binary) << c.content;
    Messages.clear();
    EXPECT_EQ(InitSyzygy(dir.c_str()), c.atProbe ? 4 : 3);
    int wdl = 0, dtz = 0;
    MOVE moves[MAX_MOVES];
    for (const Board *b : {&kqk, &kqkr, &kpk}) {
      EXPECT_FALSE(ProbeSyzygyWDL(b, &wdl));
      EXPECT_FALSE(ProbeSyzygyDTZ(b, 0, &wdl, &dtz));
      EXPECT_EQ(SyzygyRootMoves(b, 0, false, true, moves, &wdl), 0);
    }
    ASSERT_TRUE(ProbeSyzygyWDL(&krk, &wdl));
    EXPECT_EQ(wdl, SYZYGY_WIN);
    EXPECT_GT(SyzygyRootMoves(&krk, 0, false, true, moves, &wdl), 0);
    std::vector<std::string> want = {"Syzygy table " + dir + "/KQvK.rtbw is damaged (" + c.why +
                                     ") - not used"};
    if (c.atProbe) {
      want.push_back("Syzygy table KQvKR leads to a damaged one - not used");
      want.push_back("Syzygy table KPvK leads to a damaged one - not used");
    } else {
      want.push_back("Syzygy tables that lead to a damaged one - not used: KQvKR KPvK");
    }
    EXPECT_EQ(Messages, want);
  }
}

// Zeroed blocks: in the middle of a file they decode to results of the
// table's own kinds, read inside the file, and are probed like any others;
// at its end a zero bit stream would run the decoder past the file, and the
// table is refused on its first probe.
TEST_F(Syzygy, ZeroedBlocksAreProbedInsideTheFileOrRefused) {
  const std::string dir =
      Scratch({"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz", "KQvKR.rtbz"});
  const std::string good = ReadFile(TABLES + "/KQvKR.rtbw");
  const Board kqkr[] = {Position("8/8/8/3k4/8/8/2r5/KQ6 w - -"),
                        Position("8/8/8/3k4/8/8/2r5/KQ6 b - -"),
                        Position("2k5/8/8/8/8/2r5/8/KQ6 b - -")};
  for (const bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd ? "end" : "middle");
    std::string bytes = good;
    const size_t at = atEnd ? good.size() - 16 - 1024 : 4096;
    std::fill(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 1024,
              '\0');
    std::ofstream(dir + "/KQvKR.rtbw", std::ios::binary) << bytes;
    Messages.clear();
    ASSERT_EQ(InitSyzygy(dir.c_str()), 4);
    for (const Board &b : kqkr) {
      int wdl = 99, dtz = 0;
      MOVE moves[MAX_MOVES];
      const bool probed = ProbeSyzygyWDL(&b, &wdl);
      EXPECT_EQ(probed, !atEnd);
      if (probed) {
        EXPECT_TRUE(wdl >= SYZYGY_LOSS && wdl <= SYZYGY_WIN) << wdl;
      }
      ProbeSyzygyDTZ(&b, 0, &wdl, &dtz);
      EXPECT_EQ(SyzygyRootMoves(&b, 0, false, true, moves, &wdl) > 0, !atEnd);
    }
    const std::vector<std::string> refused = {
        "Syzygy table " + dir +
        "/KQvKR.rtbw is damaged (its last blocks run past its end) - not used"};
    EXPECT_EQ(Messages, atEnd ? refused : std::vector<std::string>{});
  }
}

// Random bytes behind the right magic, in files of a table's size: each is
// refused, at load or on the first probe, and probing around it does no
// harm, every result in range. Under the sanitizers any read outside the file fails the test.
TEST_F(Syzygy, RandomFilesOfTheRightSizeAreRefusedAndHarmNothing) {
  const std::string dir = Scratch({"KRvK.rtbw", "KRvK.rtbz"});
  const Board positions[] = {
      Position("4k3/8/8/8/8/8/8/3QK3 w - -"), Position("4k3/8/8/8/8/8/8/3QK3 b - -"),
      Position("8/8/8/3k4/8/8/2r5/KQ6 w - -"), Position("8/8/8/3k4/8/8/2r5/KQ6 b - -")};
  uint64_t seed = 0x9e3779b97f4a7c15ULL;
  int refused = 0;
  for (int n = 0; n < 40; n++) {
    // KQvK and KQvKR, win/draw/loss and distance files, of their own sizes.
    const char *stem = n % 2 ? "KQvKR" : "KQvK";
    const std::string suffix = n % 4 < 2 ? ".rtbw" : ".rtbz";
    for (const std::string s : {".rtbw", ".rtbz"}) {
      for (const std::string st : {"KQvK", "KQvKR"}) std::filesystem::remove(dir + "/" + st + s);
    }
    std::string bytes = ReadFile(TABLES + "/" + stem + suffix);
    for (size_t i = 4; i < bytes.size(); i++) {
      seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
      bytes[i] = static_cast<char>(seed >> 24);
    }
    std::ofstream(dir + "/" + stem + suffix, std::ios::binary) << bytes;
    const std::string partner = suffix == ".rtbw" ? ".rtbz" : ".rtbw";
    std::filesystem::copy_file(TABLES + "/" + stem + partner, dir + "/" + stem + partner);
    Messages.clear();
    InitSyzygy(dir.c_str());
    for (const Board &b : positions) {
      int wdl = 99, dtz = 0;
      MOVE moves[MAX_MOVES];
      if (ProbeSyzygyWDL(&b, &wdl)) {
        EXPECT_GE(wdl, SYZYGY_LOSS) << n;
        EXPECT_LE(wdl, SYZYGY_WIN) << n;
      }
      ProbeSyzygyDTZ(&b, 0, &wdl, &dtz);
      const int kept = SyzygyRootMoves(&b, 0, false, true, moves, &wdl);
      EXPECT_LE(kept, static_cast<int>(LegalMoves(b).size())) << n;
    }
    const std::string damaged = "Syzygy table " + dir + "/" + stem + suffix + " is damaged (";
    refused += std::any_of(Messages.begin(), Messages.end(),
                           [&](const std::string &m) { return m.rfind(damaged, 0) == 0; });
  }
  EXPECT_EQ(refused, 40);
}

}  // namespace
