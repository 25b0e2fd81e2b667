// Alpha-beta search, quiescence and move ordering, searched directly from
// the state the root driver prepares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "board/board.h"
#include "caldrix.h"
#include "eval/eval.h"
#include "front/modes.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "pers/pers.h"
#include "search/comp.h"
#include "search/draw.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/search.h"
#include "search/worker.h"

namespace {

constexpr MOVE Mv(int from, int to, int code = 0) { return from + 64 * to + 4096 * code; }
// Squares by name: a8 = 0 ... h1 = 63.
constexpr int Sq(const char *s) { return 8 * ('8' - s[1]) + (s[0] - 'a'); }

class SearchTest : public testing::Test {
 protected:
  void SetUp() override {
    startPerson = person;
    Post = 0;
    TBON = 0;
    AnalyseMode = 0;
    Params.hash = 10;
    Params.test = 0;
    FreeHash();
    SetupHash();
  }

  // What the root driver does before its iterations, with fresh tables and
  // a fixed random stream so that lower skill levels repeat too.
  void Start(const char *fen, int skill = 10) {
    SetBoard(&Current_Board, fen);
    GenerateHashKey(&Current_Board);
    FreeHash();
    SetupHash();
    StartFromGame(W);
    // Each case is a game of its own: no quiet-move record carries over.
    std::memset(W.QuietHistory, 0, sizeof W.QuietHistory);
    QStore = QStoreAll = 1;
    Skill = skill;
    std::srand(1);
  }

  // One root search of `plies`; time and input are never polled.
  int Root(int plies) {
    W.Root.GlobalDepth = plies;
    Params.depth = plies;
    const int incheck = InCheck(&W.board, W.board.side);
    return Search(W, &W.board, -INFINITY_SCORE, INFINITY_SCORE, 8 * plies, 0, incheck,
                  W.Root.InitFifty, 1, NO_MOVE);
  }

  // Iterative deepening from 2 plies, as the root driver deepens.
  int Deepen(int plies) {
    int score = 0;
    for (int d = 2; d <= plies; d++) score = Root(d);
    return score;
  }

  MOVE RootMove() {
    const std::optional<HashEntry> e = HashProbe(&Current_Board);
    return e ? e->move : NO_MOVE;
  }

  // The worker the cases search with, as a helper thread would own one.
  std::unique_ptr<Worker> worker = std::make_unique<Worker>();
  Worker &W = *worker;
  // The personality in force when the case began, which cases that vary
  // it come back to.
  Personality startPerson;
};

const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char *const ITALIAN = "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
const char *const SCOTCH = "r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3";

// ------------------------------------------------------------ mates, draws

TEST_F(SearchTest, MateInOneScoresAndStoresTheMate) {
  Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  const uint64_t key = Current_Board.key;
  EXPECT_EQ(Root(2), CMSCORE);
  EXPECT_EQ(W.BestMoveRet, Mv(Sq("a1"), Sq("a8")));
  EXPECT_EQ(Current_Board.key, key);
  const std::optional<HashEntry> e = HashProbe(&Current_Board);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, HASH_EXACT);
  EXPECT_EQ(e->score, CMSCORE);
  EXPECT_EQ(e->move, Mv(Sq("a1"), Sq("a8")));

  // Deeper in the tree the same mate is worth less by its ply.
  Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  W.Root.GlobalDepth = Params.depth = 3;
  EXPECT_EQ(Search(W, &W.board, -INFINITY_SCORE, INFINITY_SCORE, 8, 2, 0, 0, 1, NO_MOVE),
            CMSCORE - 2);
}

TEST_F(SearchTest, MateInTwoScoresThePlyOfTheMate) {
  // 1.Rd8+ Rxd8 2.Rxd8#: mated at ply 2.
  Start("2r4k/6pp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1");
  for (int plies : {2, 3}) {
    EXPECT_EQ(Root(plies), CMSCORE - 2) << plies;
    EXPECT_EQ(RootMove(), Mv(Sq("d2"), Sq("d8"))) << plies;
  }
}

TEST_F(SearchTest, StalemateScoresTheDrawForTheSearchingSide) {
  const char *stalemate = "k7/8/1Q6/8/8/8/8/7K b - - 0 1";
  person.draw_score = 30;
  // Black to move is the side the computer searches for.
  Start(stalemate);
  EXPECT_EQ(Root(2), 30);
  EXPECT_EQ(W.BestMoveRet, NO_MOVE);
  // The same stalemate met while searching for White.
  Start("k7/8/1Q6/8/8/8/8/7K w - - 0 1");
  Board b;
  SetBoard(&b, stalemate);
  GenerateHashKey(&b);
  W.Root.GlobalDepth = Params.depth = 2;
  EXPECT_EQ(Search(W, &b, -INFINITY_SCORE, INFINITY_SCORE, 16, 1, 0, 0, 1, NO_MOVE), -30);
}

// ------------------------------------------------------------ table use

TEST_F(SearchTest, ShallowExactMateEntryCutsButAMateAgainstDoesNot) {
  const struct {
    int score;
    bool cut;
  } cases[] = {{CMSCORE - 5, true}, {-(CMSCORE - 5), false}};
  for (const auto &c : cases) {
    Start(START);
    W.Root.GlobalDepth = Params.depth = 2;
    HashUpdate(&Current_Board, c.score, NO_MOVE, 8, HASH_EXACT, 0, 0);
    W.Stats.Nodecount = 0;
    const int v = Search(W, &W.board, -INFINITY_SCORE, INFINITY_SCORE, 16, 1, 0, 0, 1, NO_MOVE);
    EXPECT_EQ(v == c.score, c.cut) << c.score;
    EXPECT_EQ(W.Stats.Nodecount == 1, c.cut) << c.score;
  }
}

TEST_F(SearchTest, AbortedNodeStoresNothing) {
  Start(ITALIAN);
  W.Root.GlobalDepth = Params.depth = 3;
  W.AbortFlag = 1;
  const int v = Search(W, &W.board, -INFINITY_SCORE, INFINITY_SCORE, 24, 1, 0, 0, 1, NO_MOVE);
  EXPECT_EQ(v, NO_SCORE);  // the first move's result is discarded
  EXPECT_FALSE(HashProbe(&Current_Board));
}

TEST_F(SearchTest, DeepestPlyIsScoredStatically) {
  Start(ITALIAN);
  W.Root.GlobalDepth = Params.depth = 2;
  const int v = Search(W, &W.board, -INFINITY_SCORE, INFINITY_SCORE, 16, MAX_PLY - 1, 0, 0, 1,
                       NO_MOVE);
  EXPECT_EQ(v, Eval(W.eval, &W.board, -INFINITY_SCORE, INFINITY_SCORE));
  EXPECT_EQ(W.Stats.Nodecount, 1u);
  EXPECT_EQ(W.Stats.Qnodes, 0u);
  EXPECT_FALSE(HashProbe(&Current_Board));
}

// ------------------------------------------------------------ null move

TEST(NullMoveReduction, ByMaterialDepthAndSkill) {
  Board full, bare;
  SetBoard(&full, START);
  SetBoard(&bare, "4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1");  // 4 points: too little
  const struct {
    Board *b;
    int skill, depth, r;
  } cases[] = {
      {&full, 10, 8, 9},   {&full, 10, 16, 14}, {&full, 10, 64, 20}, {&full, 10, 72, 20},
      {&full, 9, 24, 15},  {&full, 8, 24, 8},   {&full, 5, 24, 5},   {&bare, 10, 56, 8},
      {&bare, 10, 64, 0},
  };
  for (const auto &c : cases) {
    Skill = c.skill;
    EXPECT_EQ(NullOK(c.b, c.depth), c.r) << c.skill << " " << c.depth;
  }
  person.avoid_null_pieces = 17;  // more men than the side has
  Skill = 10;
  EXPECT_EQ(NullOK(&full, 64), 0);
}

TEST_F(SearchTest, NullMoveCutoffDependsOnPlyCheckAndSkill) {
  // A node far above beta: a null move fails high at once and stores its
  // bound at depth - R; without it the first move cuts at full depth.
  const struct {
    const char *fen;
    int ply, skill, depth;
    bool nomove;
  } cases[] = {
      {START, 2, 10, 24 - 15, true},    // no verification below 1 ply: no move
      {START, 2, 5, 24 - 5, false},     // verified: the verification's move
      {START, 2, 4, 24, false},         // too weak for null moves
      {START, 1, 10, 24, false},        // too near the root
      {"4k3/8/8/8/8/8/3PP3/3QK2r w - - 0 1", 2, 10, 24, false},  // in check
  };
  for (const auto &c : cases) {
    Start(c.fen, c.skill);
    W.Root.GlobalDepth = Params.depth = 3;
    const int incheck = InCheck(&Current_Board, Current_Board.side);
    const int v = Search(W, &W.board, -1001, -1000, 24, c.ply, incheck, 0, 1, NO_MOVE);
    EXPECT_GE(v, -1000) << c.ply << " " << c.skill;
    const std::optional<HashEntry> e = HashProbe(&Current_Board);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, HASH_LOWER);
    EXPECT_EQ(e->depth, c.depth) << c.ply << " " << c.skill;
    EXPECT_EQ(e->move == NO_MOVE, c.nomove) << c.ply << " " << c.skill;
    EXPECT_EQ(W.BestMoveRet, e->move);
  }
}

// ------------------------------------------------------------ skill levels

// A feature switched off in the personality changes nothing at a skill level
// that ignores it, and changes the search at the level that uses it.
TEST_F(SearchTest, SkillLevelsSwitchOffNullMoveAndInternalDeepening) {
  const struct {
    int Personality::*use;
    int without, with;
    const char *fen;
    int plies;
  } cases[] = {
      {&Personality::use_null, 4, 5, ITALIAN, 4},
      {&Personality::use_iid, 8, 9, ITALIAN, 4},
  };
  for (const auto &c : cases) {
    for (int skill : {c.without, c.with}) {
      uint64_t nodes[2];
      for (int on : {0, 1}) {
        person = startPerson;
        person.*c.use = on;
        Start(c.fen, skill);
        Deepen(c.plies);
        nodes[on] = W.Stats.Nodecount + W.Stats.Qnodes;
      }
      if (skill == c.without)
        EXPECT_EQ(nodes[0], nodes[1]) << "skill " << skill;
      else
        EXPECT_NE(nodes[0], nodes[1]) << "skill " << skill;
    }
  }
}

TEST_F(SearchTest, SkillLevelsSwitchOffExtensions) {
  const struct {
    int *counter;
    int without, with;
    const char *fen;
    int plies;
  } cases[] = {
      {&W.Stats.CheckExtensions, 2, 3, ITALIAN, 3},
      {&W.Stats.RecapExtensions, 4, 5, SCOTCH, 4},
      {&W.Stats.PawnPushExtensions, 7, 8, "4k3/8/1P4p1/8/8/8/8/4K3 w - - 0 1", 3},
  };
  for (const auto &c : cases) {
    Start(c.fen, c.without);
    Deepen(c.plies);
    EXPECT_EQ(*c.counter, 0) << c.fen;
    Start(c.fen, c.with);
    Deepen(c.plies);
    EXPECT_GT(*c.counter, 0) << c.fen;
  }
}

// The pruning and reduction steps added for strength: each one searches
// fewer nodes at full skill and changes nothing below it, so the lower
// levels keep their specified strength.
TEST_F(SearchTest, AddedPruningActsOnlyAtFullSkillAndSavesNodes) {
  for (int Personality::*use : {&Personality::use_lmr, &Personality::use_futility,
                                &Personality::use_static_null}) {
    for (int skill : {9, 10}) {
      uint64_t nodes[2];
      for (int on : {0, 1}) {
        person = startPerson;
        person.*use = on;
        Start(ITALIAN, skill);
        Deepen(6);
        nodes[on] = W.Stats.Nodecount + W.Stats.Qnodes;
      }
      if (skill == 9)
        EXPECT_EQ(nodes[0], nodes[1]);
      else
        EXPECT_LT(nodes[1], nodes[0]);
    }
  }
}

// The added search switches act at full skill only: below it the tree is
// the same node for node.
TEST_F(SearchTest, AddedSwitchesActOnlyAtFullSkill) {
  const struct {
    const char *name;
    int Personality::*field;
    int Personality::*needs;  // a switch it refines, on in both runs
  } switches[] = {
      {"use_quiet_history", &Personality::use_quiet_history, nullptr},
      {"use_pv_lmr", &Personality::use_pv_lmr, &Personality::use_lmr},
  };
  for (const auto &sw : switches) {
    for (int skill : {9, 10}) {
      uint64_t nodes[2];
      for (int on : {0, 1}) {
        person = startPerson;
        if (sw.needs) person.*sw.needs = 1;
        person.*sw.field = on;
        Start(ITALIAN, skill);
        Deepen(7);
        nodes[on] = W.Stats.Nodecount + W.Stats.Qnodes;
      }
      if (skill == 9) {
        EXPECT_EQ(nodes[0], nodes[1]) << sw.name;
      } else {
        EXPECT_NE(nodes[0], nodes[1]) << sw.name;
      }
    }
  }
}

// However long the search, the quiet-move record stays within the bound
// the ordering scores rely on (a quiet move must never climb above a killer
// or a capture).
TEST_F(SearchTest, QuietHistoryStaysBounded) {
  person = startPerson;
  person.use_quiet_history = 1;
  Start(ITALIAN);
  Deepen(7);
  int nonzero = 0;
  for (const auto &side : W.QuietHistory)
    for (const auto &from : side)
      for (int h : from) {
        ASSERT_LE(std::abs(h), 16384);
        nonzero += h != 0;
      }
  EXPECT_GT(nonzero, 0);
}

// With every added step on, the search still finds shots that need a quiet
// move or a sacrifice, and mates keep their distance.
TEST_F(SearchTest, AddedPruningKeepsTacticsAndMates) {
  const struct {
    const char *fen;
    int plies;
    MOVE best;
  } cases[] = {
      // A quiet queen move into a pawn's capture: mate in two.
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 5, Mv(Sq("g3"), Sq("g6"))},
      // A queen sacrifice that clears the back rank: mate in two.
      {"r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 1", 5, Mv(Sq("d5"), Sq("d8"))},
  };
  for (const auto &c : cases) {
    person = startPerson;
    person.use_lmr = person.use_futility = person.use_static_null = 1;
    person.use_quiet_history = person.use_pv_lmr = 1;
    Start(c.fen);
    Deepen(c.plies);
    EXPECT_EQ(RootMove(), c.best) << c.fen;
  }
}

TEST_F(SearchTest, MateThreatFoundByTheNullMoveOnlyAtFullSkill) {
  // Black is a queen up, but after a pass White mates with Rd8.
  for (int skill : {9, 10}) {
    Start("6k1/5ppp/8/8/8/8/q4PPP/3R2K1 b - - 0 1", skill);
    W.Root.GlobalDepth = Params.depth = 4;
    Search(W, &W.board, -1, 0, 32, 2, 0, 0, 1, NO_MOVE);
    if (skill == 10)
      EXPECT_GT(W.Stats.ThreatExtensions, 0);
    else
      EXPECT_EQ(W.Stats.ThreatExtensions, 0);
  }
}

TEST_F(SearchTest, FullSkillIsDeterministic) {
  int score[2];
  MOVE move[2];
  uint64_t nodes[2];
  for (int run = 0; run < 2; run++) {
    Start(ITALIAN);
    std::srand(run + 7);  // the random stream must not matter at full skill
    score[run] = Deepen(5);
    move[run] = RootMove();
    nodes[run] = W.Stats.Nodecount + W.Stats.Qnodes;
  }
  EXPECT_NE(move[0], NO_MOVE);
  EXPECT_EQ(move[0], move[1]);
  EXPECT_EQ(score[0], score[1]);
  EXPECT_EQ(nodes[0], nodes[1]);
}

// ------------------------------------------------------------ quiescence

TEST_F(SearchTest, QuiescenceInCheckSearchesEvasionsOnlyAtItsFirstPly) {
  // White, checked by Bb6, cannot save the queen from Rd8 (or the bishop).
  Start("3r2k1/8/1b6/8/8/8/8/3Q2K1 w - - 0 1");
  QStore = QStoreAll = 0;  // each call must search, not find the other's result
  W.Root.GlobalDepth = 1;
  const int checker = InCheck(&Current_Board, WHITE);
  ASSERT_EQ(checker, BISHOP);
  const int standpat = Eval(W.eval, &W.board, NO_SCORE, INFINITY_SCORE);
  const int evading = Quiesce(W, &W.board, -INFINITY_SCORE, INFINITY_SCORE, 1, 0, checker);
  const int deeper = Quiesce(W, &W.board, -INFINITY_SCORE, INFINITY_SCORE, 1, 0, 0);
  EXPECT_LT(evading, standpat - 500);
  EXPECT_EQ(deeper, standpat);
}

TEST_F(SearchTest, QuiescenceStopsBeyondItsPlyLimit) {
  // White can take a loose queen.
  Start("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  QStore = QStoreAll = 0;
  W.Root.GlobalDepth = 2;
  const int standpat = Eval(W.eval, &W.board, NO_SCORE, INFINITY_SCORE);
  const int limit = W.Root.GlobalDepth + person.max_qui;
  EXPECT_GT(Quiesce(W, &W.board, -INFINITY_SCORE, INFINITY_SCORE, limit, 0, 0), standpat + 500);
  EXPECT_EQ(Quiesce(W, &W.board, -INFINITY_SCORE, INFINITY_SCORE, limit + 1, 0, 0), standpat);
}

// ------------------------------------------------------------ ordering

struct Expected {
  MOVE move;
  int score;  // at full skill; lower levels add 0 .. noise - 1
};

void ExpectEntries(const MoveScore *entries, int n, std::initializer_list<Expected> want,
                   int noise) {
  ASSERT_EQ(n, static_cast<int>(want.size()));
  int i = 0;
  for (const Expected &w : want) {
    EXPECT_EQ(entries[i].move, w.move) << i;
    EXPECT_GE(entries[i].score, w.score) << i;
    EXPECT_LT(entries[i].score, w.score + (noise > 0 ? noise : 1)) << i;
    i++;
  }
}

TEST_F(SearchTest, FilterMovelistScoresAndDrops) {
  // O-O passes g1, which Be3 sees; O-O-O is legal. dxe3 wins a bishop,
  // Rxa3 loses the exchange to b4xa3.
  Start("4k3/8/8/8/1p6/p3b3/3P4/R3K2R w KQ - 0 1");
  const MOVE OO = CASTLE_WK, OOO = CASTLE_WQ;
  const MOVE dxe3 = Mv(Sq("d2"), Sq("e3")), Rxa3 = Mv(Sq("a1"), Sq("a3"));
  const MOVE Rh5 = Mv(Sq("h1"), Sq("h5")), Rh4 = Mv(Sq("h1"), Sq("h4"));
  const MOVE Kf1 = Mv(Sq("e1"), Sq("f1")), Rh2 = Mv(Sq("h1"), Sq("h2"));
  MOVE list[] = {OO, OOO, dxe3, Rxa3, Rh5, Rh4, Kf1, Rh2};
  const int ply = 3;
  W.Order.Killer1[ply] = Rh5;
  W.Order.Killer2[ply] = Rh4;
  W.Order.History[Sq("h1")][Sq("h2")] = 7;
  MoveScore entries[MAX_MOVES];

  const struct {
    int skill, use_see;
    std::initializer_list<Expected> want;
  } cases[] = {
      {10, 1,
       {{OOO, -5000}, {dxe3, 10300}, {Rxa3, -400}, {Rh5, 2000}, {Rh4, 1000}, {Kf1, 100000},
        {Rh2, -4993}}},
      {10, 0,  // coarse values, always counted as good captures
       {{OOO, -5000}, {dxe3, 10315}, {Rxa3, 10050}, {Rh5, 2000}, {Rh4, 1000}, {Kf1, 100000},
        {Rh2, -4993}}},
      {4, 1,  // no history
       {{OOO, -5000}, {dxe3, 10300}, {Rxa3, -400}, {Rh5, 2000}, {Rh4, 1000}, {Kf1, 100000},
        {Rh2, -5000}}},
      {3, 1,  // no good-capture bonus
       {{OOO, -5000}, {dxe3, 300}, {Rxa3, -400}, {Rh5, 2000}, {Rh4, 1000}, {Kf1, 100000},
        {Rh2, -5000}}},
      {2, 1,  // no hash move, no killers
       {{OOO, -5000}, {dxe3, 300}, {Rxa3, -400}, {Rh5, -5000}, {Rh4, -5000}, {Kf1, -5000},
        {Rh2, -5000}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.skill);
    Skill = c.skill;
    person.use_see = c.use_see;
    const int n = FilterMovelist(W, list, list + 8, &Current_Board, entries, ply, Kf1, 0);
    ExpectEntries(entries, n, c.want, 8 * (10 - c.skill));
  }
}

TEST_F(SearchTest, FilterMovelistInCheckKeepsOnlyLegalEvasions) {
  Start("3r2k1/8/1b6/8/8/8/8/3Q2K1 w - - 0 1");
  MOVE list[MAX_MOVES];
  MoveScore entries[MAX_MOVES];
  MOVE *end = GenerateCheckEvasions(&Current_Board, WHITE, list, BISHOP);
  const int n = FilterMovelist(W, list, end, &Current_Board, entries, 1, NO_MOVE, BISHOP);
  ASSERT_EQ(n, 5);  // Kf1, Kg2, Kh1, Kh2, Qd4
  for (int i = 0; i < n; i++) {
    const MOVE m = entries[i].move;
    EXPECT_NE(m, Mv(Sq("g1"), Sq("f2")));
    const UNDO u = DoMove(&Current_Board, m);
    EXPECT_EQ(InCheck(&Current_Board, WHITE), 0) << m;
    UndoMove(&Current_Board, m, u);
  }
}

TEST_F(SearchTest, FilterMovelistQuiGainsAndPruning) {
  // Rxa5 wins a loose knight, b8=B is a quiet promotion, Qxd5 loses the
  // queen for a pawn (exchange -8).
  Start("6k1/1P6/4p3/n2p4/8/8/8/R2Q2K1 w - - 0 1");
  const MOVE Rxa5 = Mv(Sq("a1"), Sq("a5")), b8B = Mv(Sq("b7"), Sq("b8"), 4);
  MOVE list[MAX_MOVES];
  MoveScore entries[MAX_MOVES];
  MOVE *end = GenerateCaptures(&Current_Board, WHITE, list);
  end = GeneratePromotions(&Current_Board, WHITE, end);
  const int bishop = person.bishop_score;

  const struct {
    int skill, need;
    MOVE hashmove;
    int deltacuts, seecuts;
    std::initializer_list<Expected> want;
  } cases[] = {
      {10, -1000, NO_MOVE, 0, 1, {{Rxa5, 300}, {b8B, bishop - 10}}},
      // Far from alpha: only the hash move survives delta pruning.
      {10, 2000, Rxa5, 2, 0, {{Rxa5, 100300}}},
      {6, 2000, Rxa5, 0, 1, {{Rxa5, 100300}, {b8B, bishop - 10}}},  // no delta pruning
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.skill);
    Skill = c.skill;
    W.Stats.DeltaCuts = W.Stats.SEECuts = 0;
    const int n = FilterMovelistQui(W, list, end, &Current_Board, entries, 2, c.need, c.hashmove);
    ExpectEntries(entries, n, c.want, 4 * (10 - c.skill));
    EXPECT_EQ(W.Stats.DeltaCuts, c.deltacuts);
    EXPECT_EQ(W.Stats.SEECuts, c.seecuts);
  }
}

TEST(MoveOrdering, SortFromTakesTheEarliestBest) {
  MoveScore list[] = {{1, 5}, {2, 9}, {3, 9}, {4, -5000}, {5, 12}};
  SortFrom(list, 1, 4);  // position 4 is outside the range
  EXPECT_EQ(list[1].move, 2);
  SortFrom(list, 2, 5);
  EXPECT_EQ(list[2].move, 5);
  EXPECT_EQ(list[0].move, 1);
  const int before[] = {1, 2, 5, 4, 3};
  for (int i = 0; i < 5; i++) EXPECT_EQ(list[i].move, before[i]);
}

TEST(MoveOrdering, IncreaseCountsShiftsKillers) {
  const int ply = 7;
  const MOVE a = Mv(12, 28), b = Mv(6, 21);
  const auto worker = std::make_unique<Worker>();
  Worker &W = *worker;
  IncreaseCounts(W, {a, 0}, ply);
  IncreaseCounts(W, {a, 0}, ply);  // the same move does not push itself out
  EXPECT_EQ(W.Order.Killer1[ply], a);
  EXPECT_EQ(W.Order.Killer2[ply], NO_MOVE);
  IncreaseCounts(W, {b, 0}, ply);
  EXPECT_EQ(W.Order.Killer1[ply], b);
  EXPECT_EQ(W.Order.Killer2[ply], a);
  EXPECT_EQ(W.Order.History[12][28], 2);
}

}  // namespace
