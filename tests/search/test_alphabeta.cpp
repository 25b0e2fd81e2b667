// The shipped engine's search below the root: its staged move picker, the
// stored-move check it relies on, its stack and its results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "board/board.h"
#include "caldrix.h"
#include "front/modes.h"
#include "moves/attacks.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "pers/pers.h"
#include "search/comp.h"
#include "search/hash.h"
#include "search/picker.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/worker.h"

namespace {

constexpr MOVE Mv(int from, int to, int code = 0) { return from + 64 * to + 4096 * code; }
constexpr int Sq(const char *s) { return 8 * ('8' - s[1]) + (s[0] - 'a'); }

struct Position {
  const char *fen;
  int chess960;
};

// Checks (single, double, by a pawn), promotions with and without capture,
// en passant (also the one that would expose the king), castling both ways,
// Chess960 castling onto the rook's square.
const Position kPositions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 0},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", 0},
    {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0},
    {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", 0},
    {"1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w KQkq - 0 1", 1},
    {"2n1k3/1P4P1/8/8/8/8/6p1/4K2R w K - 0 1", 0},
    {"4k3/8/8/2KPp2r/8/8/8/8 w - e6 0 1", 0},
    {"8/8/8/K2pP2q/8/8/8/7k w - d6 0 1", 0},
    {"4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1", 0},
    {"4k3/8/5n2/8/8/8/4r3/4K3 w - - 0 1", 0},
    {"4k3/8/8/8/8/5p2/4K3/8 w - - 0 1", 0},
    {"r1bqkbnr/pppp1Qpp/2n5/4p3/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 0 1", 0},
    {"6k1/5ppp/8/8/8/8/r4PPP/3R2K1 w - - 0 1", 0},
};

Board Place(const Position &p) {
  Chess960 = p.chess960;
  Board b{};
  SetBoard(&b, p.fen);
  GenerateHashKey(&b);
  Chess960 = 0;
  return b;
}

bool Legal(Board b, MOVE m) {
  if (IsCastle(m) && !IsLegalCastle(&b, m)) return false;
  const int side = b.side;
  DoMove(&b, m);
  return InCheck(&b, side) == 0;
}

std::set<MOVE> LegalMoves(Board b) {
  MOVE list[MAX_MOVES];
  MOVE *end = GenerateMoves(&b, b.side, list);
  std::set<MOVE> legal;
  for (MOVE *p = list; p < end; p++)
    if (Legal(b, *p)) legal.insert(*p);
  return legal;
}

struct Picked {
  MOVE move;
  PickStage stage;
};

std::vector<Picked> PickAll(MovePicker &picker) {
  std::vector<Picked> out;
  for (MOVE m; (m = picker.next()) != NO_MOVE;) out.push_back({m, picker.stage()});
  return out;
}

// A history table with something in every entry, so that ordering matters.
std::unique_ptr<SearchHistories> BusyHistories() {
  auto h = std::make_unique<SearchHistories>();
  std::memset(h.get(), 0, sizeof *h);
  for (int s = 0; s < 2; s++)
    for (int f = 0; f < 64; f++)
      for (int t = 0; t < 64; t++)
        h->quiet[s][f][t] = static_cast<int16_t>((f * 37 + t * 11) % 2001 - 1000);
  for (auto &row : h->counter)
    for (MOVE &m : row) m = NO_MOVE;
  return h;
}

class PickerTest : public testing::Test {
 protected:
  void SetUp() override {
    stack.reset(&hist->none);
    ss = stack.at(2);
  }
  std::unique_ptr<SearchHistories> hist = BusyHistories();
  SearchStack stack;
  StackEntry *ss = nullptr;
};

// Every legal move comes out exactly once, through the stages in their
// order, whatever the table move, killers and counter move are: legal
// here, illegal here, or garbage.
TEST_F(PickerTest, YieldsEveryLegalMoveOnceInStageOrder) {
  for (const Position &p : kPositions) {
    Board b = Place(p);
    const std::set<MOVE> legal = LegalMoves(b);
    ASSERT_FALSE(legal.empty()) << p.fen;
    const std::vector<MOVE> sorted(legal.begin(), legal.end());
    std::vector<MOVE> quiets;
    for (MOVE m : sorted)
      if (!IsNoisy(&b, m)) quiets.push_back(m);
    const MOVE garbage = Mv(Sq("a4"), Sq("h5"));
    const MOVE tables[] = {NO_MOVE, sorted.front(), sorted.back(), garbage};
    for (MOVE table : tables) {
      // Killers and a counter move: two quiet moves of this position (if
      // any), one of them the table move's twin, and a move of nobody.
      ss->killer[0] = quiets.empty() ? garbage : quiets.back();
      ss->killer[1] = garbage;
      (ss - 1)->move = Mv(Sq("e2"), Sq("e4"));
      (ss - 1)->piece = 7;
      hist->counter[7][Sq("e4")] = quiets.size() > 1 ? quiets[quiets.size() / 2] : table;
      const int incheck = InCheck(&b, b.side);
      Board work = b;
      MovePicker picker(&work, *hist, table, ss, incheck);
      const std::vector<Picked> picked = PickAll(picker);
      EXPECT_EQ(std::memcmp(&work, &b, sizeof b), 0) << p.fen << ": the picker changed the board";

      std::set<MOVE> seen, legalSeen;
      int lastStage = -1;
      for (size_t i = 0; i < picked.size(); i++) {
        const Picked &k = picked[i];
        EXPECT_TRUE(seen.insert(k.move).second) << p.fen << ": twice " << k.move;
        EXPECT_TRUE(IsPseudoLegal(&b, k.move)) << p.fen << ": " << k.move;
        if (legal.count(k.move)) legalSeen.insert(k.move);
        const int stage = static_cast<int>(k.stage);
        EXPECT_GE(stage, lastStage) << p.fen << ": stage out of order at " << k.move;
        lastStage = stage;
        if (k.stage == PickStage::TableMove) {
          EXPECT_EQ(i, 0u);
          EXPECT_EQ(k.move, table);
        }
        if (incheck) {
          EXPECT_TRUE(k.stage == PickStage::TableMove || k.stage == PickStage::Evasion) << p.fen;
        } else {
          const bool noisy = IsNoisy(&b, k.move);
          if (k.stage == PickStage::GoodNoisy || k.stage == PickStage::BadNoisy) {
            EXPECT_TRUE(noisy) << p.fen;
          }
          if (k.stage == PickStage::Killer || k.stage == PickStage::Counter ||
              k.stage == PickStage::Quiet) {
            EXPECT_FALSE(noisy) << p.fen;
          }
          if (k.stage == PickStage::GoodNoisy && !IsEnPassant(k.move)) {
            EXPECT_GE(SEE(&b, MoveFrom(k.move), MoveTo(k.move), PromotePiece[MovePromote(k.move)]),
                      0);
          }
          if (k.stage == PickStage::Killer) {
            EXPECT_TRUE(k.move == ss->killer[0] || k.move == ss->killer[1]);
          }
        }
      }
      EXPECT_EQ(legalSeen, legal) << p.fen << " with table move " << table;
      if (legal.count(table)) {
        EXPECT_EQ(picked.front().move, table) << p.fen;
      }
    }
  }
}

// Quiescence gives, out of check, the captures and queen promotions that do
// not lose material (the table move among them only if it is one), and in
// check every legal evasion.
TEST_F(PickerTest, QuiescenceGivesWinningNoisyMovesOrEveryEvasion) {
  for (const Position &p : kPositions) {
    Board b = Place(p);
    const std::set<MOVE> legal = LegalMoves(b);
    const int incheck = InCheck(&b, b.side);
    std::set<MOVE> want;
    for (MOVE m : legal) {
      const int code = MovePromote(m);
      const bool wins = IsEnPassant(m) || SEE(&b, MoveFrom(m), MoveTo(m), PromotePiece[code]) >= 0;
      if (incheck || (IsNoisy(&b, m) && (code == 0 || code == 1) && wins)) want.insert(m);
    }
    for (MOVE table : {NO_MOVE, *legal.begin()}) {
      MovePicker picker = MovePicker::Quiescence(&b, *hist, table, ss, incheck);
      std::set<MOVE> got;
      for (const Picked &k : PickAll(picker))
        if (legal.count(k.move)) {
          EXPECT_TRUE(got.insert(k.move).second) << p.fen;
        }
      if (!incheck && !want.count(table)) got.erase(table);
      EXPECT_EQ(got, want) << p.fen << " with table move " << table;
    }
  }
}

// A stored move is tried only if the generator could have made it: every
// from, to, promotion and flag combination agrees with the generator.
TEST(PseudoLegal, AgreesWithTheGenerator) {
  for (const Position &p : kPositions) {
    Board b = Place(p);
    MOVE list[MAX_MOVES];
    MOVE *end = GenerateMoves(&b, b.side, list);
    const std::set<MOVE> generated(list, end);
    for (int flags : {0, MOVE_CASTLE, MOVE_EP})
      for (MOVE m = 0; m < 32768; m++)
        ASSERT_EQ(IsPseudoLegal(&b, m | flags), generated.count(m | flags) == 1)
            << p.fen << ": " << (m | flags);
    EXPECT_FALSE(IsPseudoLegal(&b, NO_MOVE));
    EXPECT_FALSE(IsPseudoLegal(&b, 1 << 20));
  }
}

// ------------------------------------------------------------ the search

class AlphaBetaTest : public testing::Test {
 protected:
  void SetUp() override {
    savedParams = Params;
    savedPerson = person;
    savedSkill = Skill;
    savedPost = Post;
    savedTB = TBON;
    Post = 0;
    TBON = 0;
    AnalyseMode = 0;
    Params.hash = 10;
    Params.test = 0;
    person.use_alphabeta = 1;
    Skill = SKILL_FULL;
  }
  void TearDown() override {
    FreeHash();
    Params = savedParams;
    person = savedPerson;
    Skill = savedSkill;
    Post = savedPost;
    TBON = savedTB;
  }

  // A root search of w to `plies` by iterative deepening from fresh tables.
  int Deepen(Worker &w, const char *fen, int plies) {
    SetBoard(&Current_Board, fen);
    GenerateHashKey(&Current_Board);
    FreeHash();
    SetupHash();
    StartFromGame(w);
    int score = 0;
    for (int d = 2; d <= plies; d++) {
      w.Root.GlobalDepth = Params.depth = d;
      score = Search(w, &w.board, -INFINITY_SCORE, INFINITY_SCORE, 8 * d, 0,
                     InCheck(&w.board, w.board.side), w.Root.InitFifty, 1, NO_MOVE);
    }
    return score;
  }

  SearchParams savedParams;
  Personality savedPerson;
  int savedSkill, savedPost, savedTB;
};

const char *const ITALIAN = "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

// A search starts from a clean path: what an earlier search left in the
// stack (killers, evaluations, checks, counts) changes nothing.
TEST_F(AlphaBetaTest, StackIsResetAtTheRoot) {
  auto clean = std::make_unique<Worker>();
  const int score = Deepen(*clean, ITALIAN, 7);
  const uint64_t nodes = clean->Stats.Nodecount + clean->Stats.Qnodes;
  ASSERT_GT(nodes, 0u);

  auto dirty = std::make_unique<Worker>();
  for (StackEntry &e : dirty->stack.entries) {
    e.staticEval = 3000;
    e.killer[0] = Mv(Sq("f3"), Sq("g5"));
    e.killer[1] = Mv(Sq("c4"), Sq("f7"));
    e.move = Mv(Sq("e2"), Sq("e4"));
    e.inCheck = 1;
    e.fifty = 99;
    e.cont = &dirty->hist.continuation[7][0];
  }
  dirty->hist.continuation[7][0][9][Sq("g5")] = 12000;
  const int again = Deepen(*dirty, ITALIAN, 7);
  EXPECT_EQ(again, score);
  EXPECT_EQ(dirty->Stats.Nodecount + dirty->Stats.Qnodes, nodes);
  EXPECT_EQ(dirty->stack.at(0)->staticEval, NO_SCORE);
}

// The root's move and its main line are legal moves in turn, and a mate's
// score matches the length of the line that ends in it.
TEST_F(AlphaBetaTest, BestMoveAndMainLineAreLegalAndMatchTheScore) {
  const struct {
    const char *fen;
    int plies;
    int mateIn;  // plies of the line that mates, 0 for none
  } cases[] = {
      {ITALIAN, 7, 0},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 6, 0},
      {"2r4k/6pp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", 4, 3},
      {"r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 1", 5, 3},
      {"8/8/8/8/8/5k2/8/4K2R w K - 0 1", 6, 0},
  };
  for (const auto &c : cases) {
    auto w = std::make_unique<Worker>();
    const int score = Deepen(*w, c.fen, c.plies);
    Board b = w->board;
    MOVE pv[64];
    const int n = PrincipalVariation(&b, pv, 64);
    ASSERT_GE(n, 1) << c.fen;
    for (int i = 0; i < n; i++) {
      ASSERT_TRUE(IsLegalMove(&b, pv[i])) << c.fen << " move " << i;
      DoMove(&b, pv[i]);
    }
    if (c.mateIn) {
      // The mate counts from the ply of the node whose move gives it.
      EXPECT_EQ(score, CMSCORE - (c.mateIn - 1)) << c.fen;
      ASSERT_EQ(n, c.mateIn) << c.fen;
      const int checker = InCheck(&b, b.side);
      EXPECT_TRUE(checker && InCM(&b, checker)) << c.fen << ": the line does not end in mate";
    } else {
      EXPECT_LT(std::abs(score), MATE_BOUND) << c.fen;
    }
  }
}

}  // namespace
