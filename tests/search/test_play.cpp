// The engine at play: the root driver, time management, draws and the end
// of the game, input during a search, and the thinking output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "caldrix.h"
#include "eval/eval.h"
#include "front/modes.h"
#include "moves/checks.h"
#include "moves/moveparse.h"
#include "moves/moves.h"
#include "pers/pers.h"
#include "search/comp.h"
#include "search/draw.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/root.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/time.h"
#include "search/worker.h"
#include "tb/probe.h"
#include "tb/syzygy.h"
#include "ui/parser.h"
#include "ui/proto2.h"
#include "ui/report.h"
#include "ui/searchinput.h"

namespace {

Worker &W = MainWorker;  // the root driver's worker, which the cases drive

const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// A console game at a fixed depth, no book and no tablebases.
class PlayTest : public testing::Test {
 protected:
  void SetUp() override {
    Params.depth = 5;
    Params.movetime = 10.0f;
    Params.mytime = Params.otime = 30000;
    Params.moves = Params.inc = 0;
    Params.hash = 10;
    Params.test = 0;
    Params.wskill = Params.bskill = 10;
    XBoard = 0;
    Post = 1;
    AnalyseMode = 0;
    AutoMove = 0;
    BookON = 0;
    TBON = 0;
    Skill = 10;
    ComputerGO = 0;
    QuitRequested = 0;
    FreeHash();
    SetBoard(&Current_Board, START);
  }

  // Plays moves given in coordinates into the game record.
  void Play(std::initializer_list<const char *> moves) {
    for (const char *text : moves) {
      const MOVE m = ParseMove(text, Current_Board, 0);
      ASSERT_NE(m, NO_MOVE) << text;
      ASSERT_EQ(AppendMove(m), 1);
    }
  }
};

template <typename F>
std::string Output(F f) {
  testing::internal::CaptureStdout();
  f();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// The clock as if the search had started `seconds` ago.
void StartedAgo(float seconds) {
  TimeStamp now = ReadClock();
  const int64_t ms = now.time * 1000 + now.millitm - static_cast<int64_t>(seconds * 1000.0f);
  start = {ms / 1000, static_cast<int>(ms % 1000)};
}

// ---------------------------------------------------------------- root driver

TEST_F(PlayTest, OneLegalReplyIsSearchedToTwoPliesOnly) {
  // Rd8-d1 is the only answer to the rook's check.
  SetBoard(&Current_Board, "3R4/8/k7/8/8/8/6PP/r6K w - -");
  Params.depth = 6;
  MOVE m = NO_MOVE;
  const std::string out = Output([&] { m = Comp(); });
  EXPECT_EQ(m, ParseMove("d8d1", Current_Board, 0));
  EXPECT_EQ(W.Root.GlobalDepth, 2);
  EXPECT_EQ(W.Root.TopPlyNMoves, 1);
  EXPECT_NE(out.find("Number of Possible Moves = 1\n"), std::string::npos);
  // At the console the move is only reported.
  EXPECT_EQ(mvno, 0);
}

TEST_F(PlayTest, MateEndsTheDeepeningAndSetsCMFound) {
  struct Case {
    const char *fen;
    const char *mate;
    int maxdepth;  // the iteration that must find it
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a8", 2},          // back-rank mate in 1
      {"k7/8/2K5/8/8/8/8/7R w - -", "c6b6", 4},              // mate in 2: Kb6 Kb8 Rh8
  };
  for (const Case &c : cases) {
    SetBoard(&Current_Board, c.fen);
    FreeHash();
    Params.depth = 9;
    Params.movetime = 60.0f;
    MOVE m = NO_MOVE;
    Output([&] { m = Comp(); });
    EXPECT_EQ(CMFound, 1) << c.fen;
    EXPECT_LE(W.Root.GlobalDepth, c.maxdepth) << c.fen;
    EXPECT_GT(W.Root.PreviousScore, MATE_BOUND) << c.fen;
    if (c.maxdepth == 2) {
      EXPECT_EQ(m, ParseMove(c.mate, Current_Board, 0));
    }
  }
}

// What a front end hears of one search, through the table it installed.
struct Heard {
  int starts = 0, lines = 0, nomove = -1, ends = 0;
  MOVE statistics = 0, played = 0;
};
Heard heard;

// A front end that records what the search tells it and prints nothing;
// the console's table is back when it goes.
struct RecordingFrontEnd {
  RecordingFrontEnd() {
    heard = Heard{};
    Front.search_start = [] { heard.starts++; };
    Front.thinking = [](int, Board *) { heard.lines++; };
    Front.book_move = [](MOVE, int) { ADD_FAILURE() << "no book in this test"; };
    Front.no_move = [](int incheck) { heard.nomove = incheck; };
    Front.statistics = [](MOVE best) { heard.statistics = best; };
    Front.played = [](MOVE m) { heard.played = m; };
    Front.search_end = [] { heard.ends++; };
  }
  ~RecordingFrontEnd() { InstallConsoleFrontEnd(); }
};

TEST_F(PlayTest, TheSearchSpeaksOnlyThroughTheInstalledFrontEnd) {
  RecordingFrontEnd recorder;
  Params.depth = 4;
  Params.movetime = 0.0f;  // no clock: the deepening stops at depth 4
  AutoMove = 1;
  MOVE m = NO_MOVE;
  EXPECT_EQ(Output([&] { m = Comp(); }), "");
  ASSERT_NE(m, NO_MOVE);
  EXPECT_EQ(heard.starts, 1);
  EXPECT_GE(heard.lines, 1);
  EXPECT_EQ(heard.statistics, m);
  EXPECT_EQ(heard.played, m);
  EXPECT_EQ(heard.ends, 1);
  EXPECT_EQ(heard.nomove, -1);

  heard = Heard{};
  SetBoard(&Current_Board, "6k1/5ppp/8/8/8/8/5PPP/r5K1 w - -");  // mated
  EXPECT_EQ(Output([&] { m = Comp(); }), "");
  EXPECT_EQ(m, NO_MOVE);
  EXPECT_GT(heard.nomove, 0);  // in check
  EXPECT_EQ(heard.lines, 0);
}

TEST_F(PlayTest, NoLegalMoveReportsMateOrStalemate) {
  struct Case {
    const char *fen;
    const char *text;
  };
  const Case cases[] = {{"6k1/5ppp/8/8/8/8/5PPP/r5K1 w - -", "You are in Checkmate!\n"},
                        {"7k/5Q2/6K1/8/8/8/8/8 b - -", "You are in Stalemate!\n"}};
  for (const Case &c : cases) {
    SetBoard(&Current_Board, c.fen);
    MOVE m = 0;
    const std::string out = Output([&] { m = Comp(); });
    EXPECT_EQ(m, NO_MOVE);
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
  }
}

TEST_F(PlayTest, AutomaticAndXBoardPlayAppendTheMove) {
  // Automatic play at the console: the move enters the record, no "move " line.
  SetBoard(&Current_Board, "6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  AutoMove = 1;
  std::string out = Output([] { Comp(); });
  EXPECT_EQ(mvno, 1);
  EXPECT_EQ(out.find("move "), std::string::npos);
  EXPECT_NE(out.find("Best Move = a1a8\n"), std::string::npos);

  // XBoard: "move " and the move, no statistics.
  AutoMove = 0;
  XBoard = 1;
  Params.mytime = Params.otime = 300;
  SetBoard(&Current_Board, "6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  out = Output([] { Comp(); });
  EXPECT_EQ(mvno, 1);
  EXPECT_NE(out.find("\nmove a1a8\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Best Move"), std::string::npos);
  EXPECT_EQ(out.find("Number of Possible Moves"), std::string::npos);
}

TEST_F(PlayTest, CheckResignOnlyBelowMinusFiveHundred) {
  struct Case {
    int xboard;  // 0 the console, 1 XBoard, 2 XBoard under protocol 2
    int score;
    const char *text;
  };
  const Case cases[] = {{0, -501, "I Resign!\n"}, {1, -501, "resign\n"}, {0, -500, ""}, {1, 0, ""}};
  for (const Case &c : cases) {
    XBoard = c.xboard;
    ComputerGO = 1;
    int r = -1;
    EXPECT_EQ(Output([&] { r = CheckResign(c.score); }), c.text);
    EXPECT_EQ(r, c.text[0] ? 1 : 0);
    EXPECT_EQ(ComputerGO, c.text[0] ? 0 : 1);
  }
}

TEST_F(PlayTest, ResignationNeedsAllFourConditions) {
  // White has a bare king against queen and rook: hopeless.
  const char *lost = "3qk3/8/8/8/8/8/8/4K3 w - -";
  struct Case {
    int depth;   // minimum depth: 6 makes the last iteration 6 plies or more
    int mytime;
    int test;
    bool resigns;
  };
  const Case cases[] = {{6, 1000, 0, true},
                        {5, 1000, 0, false},    // too shallow
                        {6, 3000, 0, false},    // not behind on the clock
                        {6, 1000, 1, false}};   // test suite
  for (const Case &c : cases) {
    SetBoard(&Current_Board, lost);
    FreeHash();
    Params.depth = c.depth;
    Params.movetime = 0.0f;
    Params.mytime = c.mytime;
    Params.otime = 2000;
    Params.test = c.test;
    AutoMove = 1;
    MOVE m = NO_MOVE;
    const std::string out = Output([&] { m = Comp(); });
    EXPECT_LT(W.Root.InitialScore, -100);
    EXPECT_EQ(out.find("I Resign!\n") != std::string::npos, c.resigns) << c.depth << " " << c.mytime;
    // A resigning engine still names its move but does not play it.
    EXPECT_NE(m, NO_MOVE);
    EXPECT_EQ(mvno, c.resigns ? 0 : 1);
  }
}

TEST_F(PlayTest, ResignationRuleTable) {
  struct Case {
    int test, analyse, nextdepth, mytime, otime, initial;
    int allowed;
  };
  const Case cases[] = {
      {0, 0, 7, 100, 200, -101, 1},
      {0, 0, 7, 100, 200, -100, 0},   // -100 exactly is not bad enough
      {0, 0, 6, 100, 200, -500, 0},   // the last iteration had only 5 plies
      {0, 0, 7, 200, 200, -500, 0},   // equal clocks
      {1, 0, 7, 100, 200, -500, 0},   // test suite
      {0, 1, 7, 100, 200, -500, 0},   // analysis
  };
  for (const Case &c : cases) {
    Params.test = c.test;
    AnalyseMode = c.analyse;
    Params.mytime = c.mytime;
    Params.otime = c.otime;
    W.Root.InitialScore = c.initial;
    EXPECT_EQ(ResignAllowed(Front.mode(), c.nextdepth), c.allowed) << c.nextdepth << " " << c.initial;
  }
}

TEST_F(PlayTest, CheckMoveCompletesBookMoves) {
  struct Case {
    const char *fen;
    const char *from_to;  // plain from/to as a book stores it
    int flags;
  };
  const Case cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", MOVE_EP},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - -", "e5e6", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", MOVE_CASTLE},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", MOVE_CASTLE},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1", 0},
      {"4k3/8/8/8/8/8/8/4R1K1 w - -", "e1g1", 0},  // a rook, not the king
  };
  for (const Case &c : cases) {
    SetBoard(&Current_Board, c.fen);
    const int from = (c.from_to[0] - 'a') + 8 * ('8' - c.from_to[1]);
    const int to = (c.from_to[2] - 'a') + 8 * ('8' - c.from_to[3]);
    const MOVE plain = from + 64 * to;
    EXPECT_EQ(CheckMove(plain), plain | c.flags) << c.fen << " " << c.from_to;
    EXPECT_EQ(CheckMove(plain | c.flags), plain | c.flags);
  }
  EXPECT_EQ(CheckMove(NO_MOVE), NO_MOVE);
}

TEST_F(PlayTest, ResetValuesClearsTheSearchState) {
  W.Stats.Nodecount = W.Stats.Qnodes = 99;
  W.Order.Killer1[7] = 123;
  W.Order.History[1][2] = 5;
  W.AbortFlag = 1;
  W.Root.PrintedPV = 1;
  CMFound = 1;
  W.Root.LastBest = 77;
  // Counts kept by the hash tables, the ordering and the extensions, and the
  // root window, all belong to the search that starts.
  W.Stats.HashHits = W.Stats.HashProbes = 4;
  W.Stats.SortNodesPly[3] = 2;
  W.Stats.ThreatExtensions = 6;
  W.Root.RootAlpha = 17;
  W.Root.TopPlyMoveno = 9;
  W.QuietHistory[BLACK][4][5] = 40;
  Params.bskill = 3;
  SetBoard(&Current_Board, "4k3/8/8/8/8/8/8/4K2R b - -");
  ResetValues(W);
  EXPECT_EQ(W.Stats.Nodecount, 0u);
  EXPECT_EQ(W.Stats.Qnodes, 0u);
  EXPECT_EQ(W.Order.Killer1[7], NO_MOVE);
  EXPECT_EQ(W.Order.History[1][2], 0);
  EXPECT_EQ(W.AbortFlag, 0);
  EXPECT_EQ(W.Root.PrintedPV, 0);
  EXPECT_EQ(CMFound, 0);
  EXPECT_EQ(W.Root.LastBest, NO_MOVE);
  EXPECT_EQ(W.Stats.HashHits, 0);
  EXPECT_EQ(W.Stats.HashProbes, 0);
  EXPECT_EQ(W.Stats.SortNodesPly[3], 0);
  EXPECT_EQ(W.Stats.ThreatExtensions, 0);
  EXPECT_EQ(W.Root.RootAlpha, -INFINITY_SCORE);
  EXPECT_EQ(W.Root.TopPlyMoveno, 0);
  EXPECT_EQ(W.QuietHistory[BLACK][4][5], 20);  // carried over at half weight
  EXPECT_EQ(Skill, 3);  // Black's level: Black is to move
  EXPECT_EQ(W.Root.InitialScore, Eval(W.eval, &W.board, NO_SCORE, -NO_SCORE));
  EXPECT_EQ(W.Root.PreviousScore, W.Root.InitialScore);
  EXPECT_EQ(MaxTime, Params.movetime);
  EXPECT_EQ(QStore, 1);
  EXPECT_EQ(QStoreAll, 1);
}

// ---------------------------------------------------------------- time

TEST_F(PlayTest, GetTimeLimitSharesTheClock) {
  const char *bare = "4k3/8/8/8/8/8/8/4K2R w - -";
  struct Case {
    const char *fen;
    int moves, mytime, otime, mvno;
    float inc;
    int hash;
    float movetime;
    int qstore, qstoreall;
    int togo = 0;  // a UCI front end's count of moves to the control
  };
  const Case cases[] = {
      // 40 moves per control at move 1: N = 41 * 1.1 = 45.1, less one for a full board
      {START, 40, 6000, 6000, 0, 0, 14, 6000 / 4410.0f, 1, 1},
      // ... plus one when the opponent has more time
      {START, 40, 6000, 7000, 0, 0, 14, 6000 / 4510.0f, 1, 1},
      // the 40th move of the control: N = 2 * 1.1, no adjustment below 11
      {START, 40, 6000, 7000, 78, 0, 14, 6000 / 220.0f, 1, 0},
      // sudden death: N = 55 at the start, 25 from 60 half-moves on
      {bare, 0, 30000, 30000, 0, 0, 14, 30000 / 5500.0f, 1, 0},
      {bare, 0, 30000, 30000, 60, 0, 14, 30000 / 2500.0f, 1, 0},
      {bare, 0, 30000, 30000, 100, 0, 14, 30000 / 2500.0f, 1, 0},
      // under five seconds in sudden death: fixed depth only
      {bare, 0, 499, 30000, 0, 0, 14, 0.0f, 1, 1},
      {bare, 0, 500, 30000, 0, 0, 14, 500 / 5600.0f, 1, 1},
      {bare, 40, 499, 30000, 0, 0, 14, 499 / 4610.0f, 1, 1},
      // the increment comes on top
      {bare, 0, 499, 30000, 0, 3, 14, 3.0f, 1, 1},
      {bare, 0, 499, 30000, 0, 0.1f, 14, 0.1f, 1, 1},
      {bare, 0, 30000, 30000, 0, 0.1f, 14, 30000 / 5500.0f + 0.1f, 1, 0},
      // moves to go from the front end: 40 to go at move 1 is the level's 41 * 1.1,
      // and it is no sudden death, so a short clock still gets its share
      {START, 0, 6000, 6000, 0, 0, 14, 6000 / 4410.0f, 1, 1, 40},
      {START, 40, 6000, 6000, 10, 0, 14, 6000 / 220.0f, 1, 0, 1},
      {bare, 0, 499, 30000, 0, 0, 14, 499 / 4610.0f, 1, 1, 40},
      // small tables never store quiescence results
      {bare, 0, 499, 30000, 0, 0, 8, 0.0f, 0, 0},
      {bare, 0, 499, 30000, 0, 0, 11, 0.0f, 1, 0},
      {bare, 0, 499, 30000, 0, 0, 12, 0.0f, 1, 1},
  };
  for (const Case &c : cases) {
    SetBoard(&Current_Board, c.fen);
    mvno = c.mvno;
    Params.moves = c.moves;
    Params.mytime = c.mytime;
    Params.otime = c.otime;
    Params.inc = c.inc;
    Params.hash = c.hash;
    MovesToGo = c.togo;
    GetTimeLimit();
    EXPECT_NEAR(Params.movetime, c.movetime, 1e-4) << c.moves << " " << c.mytime << " " << c.mvno;
    EXPECT_EQ(QStore, c.qstore) << c.hash << " " << c.movetime;
    EXPECT_EQ(QStoreAll, c.qstoreall) << c.hash << " " << c.movetime;
  }
  MovesToGo = 0;
  mvno = 0;
}

TEST_F(PlayTest, GetTimeLimitNoiseBelowFullSkill) {
  // N = 2.2 plus 9 - r (r from 0 to 17), never below 2.
  Params.moves = 40;
  Params.mytime = 6000;
  Skill = 1;
  mvno = 78;
  for (int i = 0; i < 200; i++) {
    GetTimeLimit();
    EXPECT_LE(Params.movetime, 6000 / 200.0f + 1e-4);
    EXPECT_GE(Params.movetime, 6000 / 1120.0f - 1e-4);
  }
  mvno = 0;
}

TEST_F(PlayTest, ModifyTimeStretchesForFallingScores) {
  struct Case {
    int xboard, test, moves, mytime;
    int previous, score;
    float maxtime;
  };
  const float f5 = std::pow(1.5f, 5.0f);
  const Case cases[] = {
      {1, 0, 40, 100000, 100, -100, 2.0f * f5},         // 200 down: d = 5
      {1, 0, 40, 100000, 100, -500, 2.0f * f5},         // d stops at 5
      {1, 0, 40, 100000, 300, 100, 2.0f * std::pow(1.5f, 3.0f)},  // still ahead: d * 0.6
      {1, 0, 40, 100000, 100, 80, 2.0f * std::pow(1.5f, 0.3f)},
      {1, 0, 40, 100000, 100, 101, 2.0f},               // rising score
      {0, 0, 40, 100000, 100, -100, 2.0f},              // console
      {1, 1, 40, 100000, 100, -100, 2.0f},              // test suite
      {1, 0, 0, 1000, 100, -100, 5.0f},                 // half the clock
      {1, 0, 0, 100000, 100, -100, 2.0f * f5},          // half the clock is more
      {1, 0, 0, 399, 100, 100, 0.0f},                   // under two seconds left
  };
  for (const Case &c : cases) {
    XBoard = c.xboard;
    Params.test = c.test;
    Params.moves = c.moves;
    Params.mytime = c.mytime;
    Params.movetime = 2.0f;
    W.Root.PreviousScore = c.previous;
    ModifyTime(c.score);
    EXPECT_NEAR(MaxTime, c.maxtime, 1e-3) << c.previous << " " << c.score << " " << c.mytime;
  }
}

TEST_F(PlayTest, CheckTimeStopsAtTheLimitOrALowClock) {
  struct Case {
    int xboard, mytime;
    float elapsed, maxtime;
    int stop;
  };
  const Case cases[] = {
      {0, 30000, 1.0f, 5.0f, 0}, {0, 30000, 6.0f, 5.0f, 1},
      {1, 30000, 1.0f, 5.0f, 0}, {1, 350, 3.0f, 5.0f, 1},  // 0.5 s left on the clock
      {1, 500, 3.0f, 5.0f, 0},   {0, 350, 3.0f, 5.0f, 0},  // the console has no clock
  };
  for (const Case &c : cases) {
    XBoard = c.xboard;
    Params.mytime = c.mytime;
    Params.movetime = c.maxtime;
    MaxTime = c.maxtime;
    StartedAgo(c.elapsed);
    EXPECT_EQ(CheckTime(1, 0), c.stop) << c.xboard << " " << c.mytime << " " << c.elapsed;
  }

  // At the root the allowance follows the score just searched.
  XBoard = 0;
  Params.movetime = 5.0f;
  MaxTime = 100.0f;
  StartedAgo(6.0f);
  EXPECT_EQ(CheckTime(0, 0), 1);
  EXPECT_EQ(MaxTime, 5.0f);

  // The quiescence store switches only go off.
  Params.hash = 8;
  QStore = QStoreAll = 1;
  CheckTime(1, 0);
  EXPECT_EQ(QStore, 0);
  EXPECT_EQ(QStoreAll, 0);
  Params.hash = 20;
  CheckTime(1, 0);
  EXPECT_EQ(QStore, 0);
}

TEST_F(PlayTest, ContinueSearchDecidesTheNextIteration) {
  struct Case {
    uint64_t nodes;
    int globaldepth, score, abort, nextdepth, test;
    float movetime, elapsed;
    int go;
  };
  const Case cases[] = {
      {0, 3, 10, 0, 4, 0, 10.0f, 0.0f, 0},         // nothing searched
      {1999, 9, 0, 0, 4, 0, 10.0f, 0.0f, 0},       // a draw in a tiny tree
      {2000, 9, 0, 0, 10, 0, 10.0f, 0.0f, 1},
      {3999, 16, 0, 0, 17, 0, 10.0f, 0.0f, 0},
      {1999, 9, 10, 0, 10, 0, 10.0f, 0.0f, 1},     // no draw score
      {5000, 3, 10, 1, 4, 0, 10.0f, 0.0f, 0},      // aborted
      {5000, 3, 10, 0, 5, 0, 0.0f, 9.0f, 1},       // up to the minimum depth always
      {5000, 5, 10, 0, 6, 0, 0.0f, 0.0f, 0},       // no time given
      {5000, 5, 10, 0, 6, 0, 1.6f, 1.0f, 1},       // 1.5 * t within the limit
      {5000, 5, 10, 0, 6, 0, 1.4f, 1.0f, 0},
      {5000, 5, 10, 0, 6, 1, 1.4f, 1.0f, 1},       // a test suite uses the whole limit
      {5000, 5, 10, 0, 6, 1, 0.9f, 1.0f, 0},
  };
  person.draw_score = 0;
  Params.depth = 5;
  for (const Case &c : cases) {
    W.Stats.Nodecount = c.nodes;
    W.Root.GlobalDepth = c.globaldepth;
    W.AbortFlag = c.abort;
    Params.test = c.test;
    Params.movetime = c.movetime;
    StartedAgo(c.elapsed);
    EXPECT_EQ(ContinueSearch(c.score, c.nextdepth), c.go)
        << c.nodes << " " << c.globaldepth << " " << c.movetime << " " << c.elapsed;
  }
  W.AbortFlag = 0;
  W.Stats.Nodecount = 0;
}

// A search begun on the opponent's time is timed from the moment its move
// arrived: 9.5 s of pondering on a 10 s clock leaves the whole budget.
TEST_F(PlayTest, TimeBeforeThePonderHitIsAGift) {
  XBoard = 1;
  person.draw_score = 0;
  Params.mytime = 1000;
  Params.movetime = 2.0f;
  Params.depth = 2;
  W.Root.PreviousScore = 0;
  W.Stats.Nodecount = 5000;
  W.Root.GlobalDepth = 5;
  W.AbortFlag = 0;
  for (const float gift : {0.0f, 9.0f}) {
    Gift = gift;
    MaxTime = 2.0f;
    StartedAgo(9.5f);
    const int spent = gift == 0.0f;
    EXPECT_EQ(CheckTime(1, 10), spent) << gift;
    EXPECT_EQ(ContinueSearch(10, 6), 1 - spent) << gift;
  }
  Gift = 0.0f;
  W.Stats.Nodecount = 0;
}

// XBoard's "st" is the time of every move, less a margin, whatever its
// clocks say: the search goes on while it lasts and stops when it is up.
// "level" gives the clocks back their say.
TEST_F(PlayTest, XBoardStIsTheExactTimeOfEveryMove) {
  XBoard = 1;
  Protover = 2;
  Params.depth = 2;
  W.Stats.Nodecount = 5000;
  W.Root.GlobalDepth = 5;
  Output([] {
    for (const char *line : {"st 5", "time 500", "otim 500"}) ParseInput(line);
  });
  for (const char *clock : {"time 500", "time 100000"}) {
    Output([&] { ParseInput(clock); });
    ResetValues(W);
    EXPECT_EQ(ExactMoveTime, 1) << clock;
    EXPECT_FLOAT_EQ(MaxTime, 4.9f) << clock;
    W.Stats.Nodecount = 5000;
    W.Root.GlobalDepth = 5;
    StartedAgo(4.5f);
    EXPECT_EQ(ContinueSearch(10, 6), 1) << clock;
    EXPECT_EQ(CheckTime(1, 10), 0) << clock;
    StartedAgo(4.95f);
    EXPECT_EQ(CheckTime(1, 10), 1) << clock;
  }
  Output([] { ParseInput("level 40 5 0"); });
  ResetValues(W);
  EXPECT_EQ(ExactMoveTime, 0);
  EXPECT_GT(MaxTime, 10.0f);  // 1000 s for 40 moves
  W.Stats.Nodecount = 0;
  Protover = 0;
}

// Standard input replaced by a pipe for the length of a test.
class StdinPipe {
 public:
  StdinPipe() {
    saved_ = dup(0);
    EXPECT_EQ(pipe(fds_), 0);
    dup2(fds_[0], 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    clearerr(stdin);
  }
  ~StdinPipe() {
    if (fds_[1] >= 0) close(fds_[1]);
    close(fds_[0]);
    dup2(saved_, 0);
    close(saved_);
    clearerr(stdin);
  }
  void Write(const char *text) { ASSERT_EQ(write(fds_[1], text, strlen(text)), (ssize_t)strlen(text)); }
  void Close() {
    close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

// XBoard's "sd": under protocol 2 the deepest iteration, with the clock
// ruling once the first iteration is done; under protocol 1 the least
// depth, whatever the clock. NEW under protocol 2 lifts the limit.
TEST_F(PlayTest, XBoardDepthIsAMaximumUnderProtocol2Only) {
  struct Case {
    int protover;
    const char *sd;
    int mytime;  // centiseconds on the engine's clock, sudden death
    int least, most;  // the last iteration started
  };
  const Case cases[] = {
      {2, "sd 4", 30000, 4, 4},  // five minutes would have gone deeper
      {2, "sd 40", 150, 2, 3},   // a second and a half: the clock stops it
      {1, "sd 4", 150, 4, 4},    // the least depth, then the clock
  };
  // An open input with nothing on it: a closed one would end the search.
  StdinPipe in;
  for (const Case &c : cases) {
    Output([&] {
      ParseInput("xboard");
      Protover = c.protover;
      ParseInput("new");
      ParseInput("force");
      ParseInput("setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8");
      ParseInput("level 0 1 0");
      ParseInput(c.sd);
      Params.mytime = c.mytime;
      Params.otime = 6000;
    });
    MOVE m = NO_MOVE;
    Output([&] { m = Comp(); });
    EXPECT_NE(m, NO_MOVE) << c.sd << " " << c.mytime;
    EXPECT_GE(W.Root.GlobalDepth, c.least) << c.protover << " " << c.sd << " " << c.mytime;
    EXPECT_LE(W.Root.GlobalDepth, c.most) << c.protover << " " << c.sd << " " << c.mytime;
    if (c.protover == 2) {
      EXPECT_EQ(Output([] { ParseInput("sd 0"); }), "Error (bad depth): sd 0\n");
      Output([] { ParseInput("new"); });
      EXPECT_EQ(MaxSearchDepth, MAX_ITERATION_DEPTH) << c.sd;
    }
  }
  MaxSearchDepth = MAX_ITERATION_DEPTH;
  Protover = 0;
}

TEST_F(PlayTest, SetTimeControlReadsMovesAndIncrement) {
  struct Case {
    const char *moves, *time, *inc;
    int m;
    float i;
  };
  // XBoard writes the increment with %g: fractions of a second come as such.
  const Case cases[] = {{"40", "5", "0", 40, 0}, {"0", "0:10", "3", 0, 3},
                        {"x", "5", "0.1", 0, 0.1f}, {"-5", "5", "-2", 0, 0},
                        {"0", "1", "2.5", 0, 2.5f}, {"0", "1", "-0.5", 0, 0},
                        {"0", "1", "7abc", 0, 7}, {"0", "1", "1e3", 0, 1}};
  for (const Case &c : cases) {
    SetTimeControl(c.moves, c.time, c.inc);
    EXPECT_EQ(Params.moves, c.m);
    EXPECT_FLOAT_EQ(Params.inc, c.i) << c.inc;
  }
}

// The clock plan: the increment's fraction is kept, the clock above a 1.5 s
// reserve is shared among the moves left with 90% of the increment on top,
// no move plans for more than a third of the clock above the reserve, and
// below it half the increment rebuilds the clock with a timed search. It
// acts at full skill under XBoard only; elsewhere the classic budget stands.
TEST_F(PlayTest, ClockPlanSpendsTheIncrementAndKeepsAReserve) {
  const char *bare = "4k3/8/8/8/8/8/8/4K2R w - -";
  SetBoard(&Current_Board, bare);
  mvno = 100;  // N = 25
  struct Case {
    const char *inc;
    int plan, xboard, skill, mytime;
    float increment, movetime;
  };
  const Case cases[] = {
      {"0.1", 1, 1, 10, 1000, 0.1f, 8.5f / 25 + 0.09f},  // the increment on top
      {"0.1", 1, 1, 10, 300, 0.1f, 1.5f / 25 + 0.09f},   // under 5 s: still timed
      {"2", 1, 1, 10, 300, 2.0f, 1.5f / 3},              // a third of the rest at most
      {"0.1", 1, 1, 10, 100, 0.1f, 0.05f},               // below the reserve: half the increment
      {"0", 1, 1, 10, 100, 0.0f, 0.02f},                 // nothing to spend: the floor
      {"junk", 1, 1, 10, 1000, 0.0f, 8.5f / 25},
      {"0.1", 0, 1, 10, 300, 0.1f, 0.1f},                // off: fixed depth below 5 s, plus the increment
      {"0.1", 1, 0, 10, 300, 0.1f, 0.1f},                // not under XBoard
      {"0.1", 1, 1, 9, 300, 0.1f, 0.1f},                 // below full skill
  };
  for (const Case &c : cases) {
    person.use_clock_plan = c.plan;
    XBoard = c.xboard;
    Skill = c.skill;
    SetTimeControl("0", "0:10", c.inc);
    EXPECT_FLOAT_EQ(Params.inc, c.increment) << c.inc;
    Params.mytime = c.mytime;
    Params.otime = c.mytime;
    GetTimeLimit();
    EXPECT_NEAR(Params.movetime, c.movetime, 1e-4) << c.inc << " " << c.mytime;
  }

  // A falling score stretches a move to a third of the clock above the
  // reserve at most, and the search stops half a second before the flag.
  person.use_clock_plan = 1;
  XBoard = 1;
  Skill = 10;
  Params.moves = 0;
  Params.mytime = 300;
  Params.movetime = 0.2f;
  W.Root.PreviousScore = 100;
  ModifyTime(100);
  EXPECT_FLOAT_EQ(MaxTime, 0.2f);
  W.Root.PreviousScore = 300;
  ModifyTime(100);  // 1.5^3 = 3.4 times the budget, capped at 1.5 s / 3
  EXPECT_FLOAT_EQ(MaxTime, 0.5f);
  MaxTime = 5.0f;
  StartedAgo(2.3f);
  EXPECT_EQ(CheckTime(1, 0), 0);
  StartedAgo(2.6f);
  EXPECT_EQ(CheckTime(1, 0), 1);
  mvno = 0;
}

// ---------------------------------------------------------------- draws

TEST_F(PlayTest, IsDrawnByFiftyMovesAndMaterial) {
  struct Case {
    const char *fen;
    int fifty;
    int drawn;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4KN2 w - -", 0, 1},    // knight
      {"4k3/8/8/8/8/8/8/3BKN2 w - -", 0, 0},   // two minors: 6 points
      {"4k1n1/8/8/8/8/8/8/4KB2 w - -", 0, 1},  // a minor each
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", 0, 0},   // a pawn
      {"4k3/8/8/8/8/8/8/4K2R w - -", 99, 0},
      {"4k3/8/8/8/8/8/8/4K2R w - -", 100, 1},
  };
  W.Root.InitFifty = 0;
  for (const Case &c : cases) {
    Board b;
    SetBoard(&b, c.fen);
    EXPECT_EQ(IsDrawn(W, &b, 1, c.fifty, 0), c.drawn) << c.fen << " " << c.fifty;
  }
}

TEST_F(PlayTest, RepetitionOnThePathAndBackIntoTheGame) {
  // An empty record: the history holds only the root.
  EXPECT_EQ(GetRepeatedPositions(W.Prev), 0);
  W.Root.InitFifty = 0;
  GenerateHashKey(&Current_Board);
  EXPECT_EQ(W.Prev[0], Current_Board.key);
  EXPECT_EQ(W.Prev[1], 0u);

  // Along the search path: the shuffle returns to the root after 4 plies.
  Board b = Current_Board;
  int fifty = 0;
  int ply = 0;
  for (const char *text : {"g1f3", "g8f6", "f3g1"}) {
    DoMove(&b, ParseMove(text, b, 0));
    ++ply;
    ++fifty;
    EXPECT_EQ(RepeatedPosition(W, &b, ply, fifty), 0) << text;
  }
  DoMove(&b, ParseMove("f6g8", b, 0));
  EXPECT_EQ(IsDrawn(W, &b, 4, 4, 1), 1);
  EXPECT_EQ(IsDrawn(W, &b, 4, 4, 0), 0);
  // ... but not past an irreversible move (a short reversible stretch).
  EXPECT_EQ(RepeatedPosition(W, &b, 4, 3), 0);

  // Back into the game: after e4 and a shuffle, Nf3 repeats a game position.
  Play({"e2e4", "g8f6", "g1f3", "f6g8", "f3g1"});
  W.Root.InitFifty = GetRepeatedPositions(W.Prev);
  EXPECT_EQ(W.Root.InitFifty, 5);  // four reversible moves after an irreversible one
  EXPECT_EQ(W.Prev[0], 0u);
  b = Current_Board;
  DoMove(&b, ParseMove("g8f6", b, 0));
  EXPECT_EQ(RepeatedPosition(W, &b, 1, W.Root.InitFifty + 1), 1);
}

TEST_F(PlayTest, RepetitionHistoryStaysWithinItsKeys) {
  W.Root.InitFifty = MAX_REPEAT - 2;
  Board b = Current_Board;
  W.Prev[MAX_REPEAT - 1] = 0;
  EXPECT_EQ(RepeatedPosition(W, &b, 1, 10), 0);
  EXPECT_EQ(W.Prev[MAX_REPEAT - 1], b.key);
  // Beyond the history: neither written nor tested.
  EXPECT_EQ(RepeatedPosition(W, &b, 2, 10), 0);
  EXPECT_EQ(RepeatedPosition(W, &b, 500, 600), 0);
  W.Root.InitFifty = 0;
}

TEST_F(PlayTest, CheckForDrawMessagesInBothModes) {
  struct Case {
    const char *fen;
    std::vector<const char *> moves;
    int code;
    const char *console;
    const char *xboard;
  };
  const std::vector<const char *> shuffle = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::vector<const char *> three = {"e2e4", "e7e5"};
  for (int i = 0; i < 3; i++) three.insert(three.end(), shuffle.begin(), shuffle.end());
  std::vector<const char *> two(three.begin(), three.end() - 4);
  const Case cases[] = {
      {START, {"f2f3", "e7e5", "g2g4", "d8h4"}, END_CHECKMATE, "Checkmate!\n", "0-1 {Black Mates}\n"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", {"a1a8"}, END_CHECKMATE, "Checkmate!\n", "1-0 {White Mates}\n"},
      {"7k/5Q2/8/6K1/8/8/8/8 w - -", {"g5g6"}, END_STALEMATE, "Draw by Stalemate!\n", "1/2-1/2 {Stalemate}\n"},
      {"4k3/8/8/8/8/8/8/3QK3 w - -", {"d1d7"}, 0, "Check!\n", ""},
      {"4k3/8/8/8/8/8/3q4/3NK3 w - -", {"e1d2"}, END_MATERIAL, "You May Claim Draw by Lack of Force!\n",
       "1/2-1/2 {Draw by Lack of Force}\n"},
      {START, three, END_REPETITION, "You May Claim Draw by Repetition!\n", "1/2-1/2 {Draw by Repetition}\n"},
      {START, two, 0, "", ""},
  };
  for (const Case &c : cases) {
    for (int xboard : {0, 1}) {
      SetBoard(&Current_Board, c.fen);
      for (const char *m : c.moves) Play({m});
      XBoard = xboard;
      int code = -1;
      const std::string out = Output([&] { code = CheckForDraw(); });
      EXPECT_EQ(code, c.code) << c.fen << " " << xboard;
      EXPECT_EQ(out, xboard ? c.xboard : c.console) << c.fen;
    }
  }
}

TEST_F(PlayTest, CheckForDrawFiftyMoveRule) {
  // Kings and rooks wander without ever repeating a position or giving check.
  SetBoard(&Current_Board, "r3k3/8/8/8/8/8/8/4K2R w - -");
  std::vector<uint64_t> seen;
  auto fresh = [&](const Board &b) {
    for (uint64_t k : seen)
      if (k == (b.key ^ static_cast<uint64_t>(b.side))) return false;
    return true;
  };
  for (int ply = 1; ply <= 100; ply++) {
    MOVE list[MAX_MOVES];
    MOVE *end = GenerateMoves(&Current_Board, Current_Board.side, list);
    MOVE chosen = NO_MOVE;
    for (MOVE *p = list; p != end && chosen == NO_MOVE; ++p) {
      if (IsCastle(*p) || Current_Board.Squares[MoveTo(*p)] != EMPTY) continue;
      Board t = Current_Board;
      DoMove(&t, *p);
      if (InCheck(&t, Current_Board.side) || InCheck(&t, t.side)) continue;
      if (fresh(t)) chosen = *p;
    }
    ASSERT_NE(chosen, NO_MOVE) << ply;
    ASSERT_EQ(AppendMove(chosen), 1);
    seen.push_back(Current_Board.key ^ static_cast<uint64_t>(Current_Board.side));
    int code = -1;
    const std::string out = Output([&] { code = CheckForDraw(); });
    if (ply < 100) {
      ASSERT_EQ(code, 0) << ply;
    } else {
      EXPECT_EQ(code, END_FIFTY);
      EXPECT_EQ(out, "You May Claim Draw by the Fifty Move Rule!\n");
      XBoard = 1;
      EXPECT_EQ(Output([] { CheckForDraw(); }), "1/2-1/2 {Draw by Fifty Move Rule}\n");
    }
  }
}

TEST_F(PlayTest, APromotionStartsTheFiftyMoveCountAfresh) {
  // Pieces wander without repeating a position, capturing or giving check:
  // 60 plies, a promotion, 50 plies more. 111 plies in all, but only 50
  // since the last pawn move, so no fifty-move draw.
  SetBoard(&Current_Board, "r3k3/6P1/8/8/8/8/8/4K2R w - -");
  std::vector<uint64_t> seen;
  auto wander = [&](int plies) {
    for (int ply = 0; ply < plies; ply++) {
      MOVE list[MAX_MOVES];
      MOVE *end = GenerateMoves(&Current_Board, Current_Board.side, list);
      MOVE chosen = NO_MOVE;
      for (MOVE *p = list; p != end && chosen == NO_MOVE; ++p) {
        const int piece = Current_Board.Squares[MoveFrom(*p)];
        if (IsCastle(*p) || piece == PAWN || Current_Board.Squares[MoveTo(*p)] != EMPTY) continue;
        Board t = Current_Board;
        DoMove(&t, *p);
        if (InCheck(&t, Current_Board.side) || InCheck(&t, t.side)) continue;
        const uint64_t key = t.key ^ static_cast<uint64_t>(t.side);
        if (std::find(seen.begin(), seen.end(), key) == seen.end()) chosen = *p;
      }
      ASSERT_NE(chosen, NO_MOVE) << ply;
      ASSERT_EQ(AppendMove(chosen), 1);
      seen.push_back(Current_Board.key ^ static_cast<uint64_t>(Current_Board.side));
      ASSERT_EQ(Output([] { CheckForDraw(); }), "") << ply;
    }
  };
  wander(60);
  ASSERT_EQ(Current_Board.side, WHITE);
  Play({"g7g8n"});
  wander(50);
  EXPECT_EQ(GetRepeatedPositions(W.Prev), 51);  // 50 reversible plies after the promotion
}

// ---------------------------------------------------------------- thinking output

TEST_F(PlayTest, PadRightAlignsNumbers) {
  struct Case {
    long long n;
    int width;
    const char *pad;
  };
  const Case cases[] = {{5, 2, "  "}, {-5, 2, " "}, {12, 2, " "}, {123, 2, ""},
                        {12345, 2, ""}, {0, 6, "      "}, {-10000, 5, ""}};
  for (const Case &c : cases) {
    EXPECT_EQ(Output([&] { Pad(c.n, c.width); }), c.pad) << c.n << " " << c.width;
  }
}

// What a GUI sees of a score: a won ending on the tables' scale, the
// evaluation's decided wins just below the table wins, the rest as it is.
TEST(ShownScore, WonEndingsReadOnTheTablesScale) {
  struct Case {
    int score, shown;
  };
  const Case cases[] = {
      {0, 0},          {643, 643},         {-9999, -9999},   {9999, 9999},
      {10000, 17600},  {10643, 18243},     {-11124, -18724}, {50000, 19600},  // below every table win
      {SyzygyScore(SYZYGY_WIN, 3, false), 19997},
      {SyzygyScore(SYZYGY_WIN, 2 * MAX_PLY - 1, false), 19601},
      {SyzygyScore(SYZYGY_LOSS, 0, false), -20000},
      {4999997, 4999997}, {-4999996, -4999996},
  };
  for (const Case &c : cases) EXPECT_EQ(ShownScore(c.score), c.shown) << c.score;
}

TEST_F(PlayTest, ThinkingLineLayout) {
  SetupHash();
  W.Root.GlobalDepth = 3;
  W.Stats.Nodecount = 100;
  W.Stats.Qnodes = 23;
  W.Root.RootAlpha = -50;
  W.Root.RootBeta = 50;
  struct Case {
    int xboard;  // 0 the console, 1 XBoard, 2 XBoard under protocol 2
    int score;
    const char *score_text;  // the 7 columns of score and marker
    const char *end = "\n";  // after the (empty) variation
  };
  // XBoard under protocol 2 (xboard 2) is told a mate as 100000 + moves,
  // a bound as the variation's last character, and a win the evaluation
  // decided on the tables' scale.
  const Case cases[] = {
      {0, 12, "    12 "},       {0, 50, "    50!"},        {0, -50, "   -50?"},
      {0, 4999997, " Mate3 "},  {0, 4999989, "Mate11 "},   {0, -4999996, " Lost4 "},
      {0, 10000, "   Won "},    {0, 9999, "  9999!"},      {0, -10000, "  Lost "},
      {0, -9999, " -9999?"},    {1, 4999997, "4999997!"},  {1, -4999996, "-4999996?"},
      {1, 12, "    12 "},       {1, 10643, " 10643!"},     {1, -50, "   -50?"},
      {2, 4999999, "100001 ", "!\n"},   {2, 4999997, "100002 ", "!\n"},
      {2, 4999989, "100006 ", "!\n"},   {2, -4999998, "-100001 ", "?\n"},
      {2, -4999996, "-100002 ", "?\n"}, {2, 9999, "  9999 ", "!\n"},
      {2, -50, "   -50 ", "?\n"},       {2, 10643, " 18243 ", "!\n"},
      {2, -12, "   -12 "},
  };
  for (const Case &c : cases) {
    XBoard = c.xboard > 0;
    Protover = c.xboard == 2 ? 2 : 0;
    W.Root.PrintedPV = 1;
    start = ReadClock();
    const std::string out = Output([&] { PrintThinking(W, c.score, &Current_Board); });
    // Depth and score, then the time right-aligned in 7 columns, the nodes in 11.
    const std::string head = std::string("  3 ") + c.score_text;
    const std::string tail = std::string("        123   ") + c.end;
    ASSERT_EQ(out.size(), head.size() + 7 + tail.size()) << out;
    EXPECT_EQ(out.substr(0, head.size()), head) << c.score;
    int t = -1;
    EXPECT_EQ(sscanf(out.substr(head.size(), 7).c_str(), "%d", &t), 1);
    EXPECT_GE(t, 0);
    EXPECT_EQ(out.substr(head.size() + 7), tail) << c.xboard << " " << c.score;
  }
  Protover = 0;
}

TEST_F(PlayTest, ConsoleStaysQuietAtTheStartUnlessMate) {
  SetupHash();
  W.Root.GlobalDepth = 2;
  Params.movetime = 10.0f;
  start = ReadClock();
  W.Root.PrintedPV = 0;
  EXPECT_EQ(Output([] { PrintThinking(W, 20, &Current_Board); }), "");
  EXPECT_EQ(W.Root.PrintedPV, 0);
  EXPECT_NE(Output([] { PrintThinking(W, 4999999, &Current_Board); }), "");
  EXPECT_EQ(W.Root.PrintedPV, 1);

  // XBoard prints at once, and so does the console with a very short time.
  W.Root.PrintedPV = 0;
  XBoard = 1;
  EXPECT_NE(Output([] { PrintThinking(W, 20, &Current_Board); }), "");
  W.Root.PrintedPV = 0;
  XBoard = 0;
  Params.movetime = 0.0f;
  EXPECT_NE(Output([] { PrintThinking(W, 20, &Current_Board); }), "");
}

// Stores the line from the current position into the table, as the search
// leaves its principal variation behind.
void StoreLine(std::initializer_list<const char *> moves) {
  Board b = Current_Board;
  for (const char *text : moves) {
    const MOVE m = ParseMove(text, b, 0);
    ASSERT_NE(m, NO_MOVE) << text;
    GenerateHashKey(&b);
    HashUpdate(&b, 0, m, 16, HASH_EXACT, 0, 0);
    DoMove(&b, m);
  }
}

TEST_F(PlayTest, PrincipalVariationWalks) {
  SetupHash();
  const Board before = Current_Board;

  // A line that comes back to the root: "&rep." ends it.
  StoreLine({"g1f3", "g8f6", "f3g1", "f6g8"});
  EXPECT_EQ(Output([] { PrintPV(&Current_Board); }), "g1f3 g8f6 f3g1 f6g8 &rep.\n");
  WritePVToText(&Current_Board, ParseMove("g1f3", Current_Board, 0));
  EXPECT_STREQ(PV_text, "g1f3 g8f6 f3g1 f6g8 &rep.");
  EXPECT_EQ(memcmp(&before, &Current_Board, sizeof(Board)), 0);

  // The text starts with the given move; castling and promotions.
  FreeHash();
  SetupHash();
  SetBoard(&Current_Board, "4k3/1P6/8/8/8/8/8/4K2R w K -");
  StoreLine({"O-O", "e8d7", "b7b8q"});
  EXPECT_EQ(Output([] { PrintPV(&Current_Board); }), "O-O  e8d7 b7b8q \n");
  WritePVToText(&Current_Board, ParseMove("O-O", Current_Board, 0));
  EXPECT_STREQ(PV_text, "0-0  e8d7 b7b8q");
  WritePVToText(&Current_Board, NO_MOVE);
  EXPECT_STREQ(PV_text, "");
}

TEST_F(PlayTest, TableMovesAreCheckedBeforeTheyArePlayed) {
  SetupHash();
  // The root entry holds a move of another position (as after a key clash).
  GenerateHashKey(&Current_Board);
  const MOVE alien = 52 + 64 * 28;  // e2 to e5
  HashUpdate(&Current_Board, 0, alien, 16, HASH_EXACT, 0, 0);
  EXPECT_EQ(Output([] { PrintPV(&Current_Board); }), "\n");
  WritePVToText(&Current_Board, alien);
  EXPECT_STREQ(PV_text, "");

  struct Case {
    const char *fen;
    const char *move;
    int legal;
  };
  const Case cases[] = {
      {START, "e2e4", 1},
      {"4k3/8/8/8/8/8/4r3/4K2R w K -", "e1g1", 0},   // castling out of check
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", 1},
      {"4k3/8/8/b7/8/8/3P4/4K3 w - -", "d2d3", 0},   // pinned pawn
  };
  for (const Case &c : cases) {
    Board b;
    SetBoard(&b, c.fen);
    const int from = (c.move[0] - 'a') + 8 * ('8' - c.move[1]);
    const int to = (c.move[2] - 'a') + 8 * ('8' - c.move[3]);
    MOVE m = from + 64 * to;
    if ((from == 60 || from == 4) && (to == 62 || to == 58 || to == 6 || to == 2) &&
        std::abs(b.Squares[from]) == KING)
      m |= MOVE_CASTLE;
    EXPECT_EQ(IsLegalMove(&b, m), c.legal) << c.fen << " " << c.move;
  }
}

TEST_F(PlayTest, StatisticsBlock) {
  StartedAgo(1500.0f);
  W.Stats.Nodecount = 300;
  W.Stats.Qnodes = 100;
  W.Stats.Evalcount = 250;
  W.Stats.DeltaCuts = 1;
  W.Stats.SEECuts = 22;
  W.Stats.RazorCuts = 333;
  W.Stats.EvalCuts = 4444;
  W.Stats.CheckExtensions = 5;
  W.Stats.OneReplyExtensions = 66;
  W.Stats.ThreatExtensions = 7;
  W.Stats.PawnPushExtensions = 88;
  W.Stats.RecapExtensions = 9;
  W.Stats.RevCheckExtensions = 10;
  W.Stats.HashEntries = 11;
  W.Stats.HashProbes = 12;
  W.Stats.HashHits = 13;
  W.Stats.TBProbes = 14;
  W.Stats.TBHits = 15;
  W.Stats.SortNodes = 8;
  W.Stats.BestFirst = 7;
  const MOVE best = ParseMove("e2e4", Current_Board, 0);
  const std::string expected =
      "\nTime Taken : 1500 Seconds\n"
      "Total Nodes Searched   : 400  (25.0% Qui)\n"
      "Total Nodes Evaluated  : 250\n"
      "Cuts       : Delta        1  : SEE          22  : Mate          0\n"
      "           : Razor      333  : Eval       4444\n"
      "Extensions : Check        5  : OneRep       66  : CMThreat      7\n"
      "           : Pawn        88  : Recap         9  : RevCheck     10\n"
      "Hash Stores (Size) : 11  (0)\n"
      "Hash Probes (Hits) : 12  (13)\n"
      "EGTB Probes (Hits) : 14  (15)\n"
      "Move Ordering      : 87.5%\n"
      "Best Move = e2e4\n";
  EXPECT_EQ(Output([&] { PrintInfo(best); }), expected);

  // No hash use and no cut-offs: zero probes, no ordering figure.
  person.use_hash = 0;
  W.Stats.SortNodes = 0;
  W.Stats.Nodecount = W.Stats.Qnodes = 0;
  StartedAgo(0.0f);
  const std::string out = Output([&] { PrintInfo(best); });
  EXPECT_NE(out.find("Total Nodes Searched   : 0  (0.0% Qui)\n"), std::string::npos);
  EXPECT_NE(out.find("Hash Probes (Hits) : 0  (0)\n"), std::string::npos);
  EXPECT_NE(out.find("Move Ordering      : N/A\n"), std::string::npos);
  EXPECT_EQ(out.rfind("\nSearch Time : ", 0), 0u);
}

// ---------------------------------------------------------------- input


TEST_F(PlayTest, CheckUserInputStopsOnQuitForceAndExit) {
  StdinPipe in;
  EXPECT_EQ(Bioskey(), 0);
  EXPECT_EQ(CheckUserInput(), 0);
  struct Case {
    const char *line;
    int stop;
  };
  const Case cases[] = {{"q\n", 1},     {"quit\n", 1},  {"Quit\n", 1},    {"force\n", 1},
                        {"EXIT\n", 1},  {"e2e4\n", 0},  {"\n", 0},        {"time 100\n", 0},
                        {".\n", 0},     {"queen\n", 1}, {" quit\n", 0},   {"?\n", 1},
                        {"ping 3\n", 0}, {"? x\n", 0},  {"PING 4\n", 0}};
  PendingRequest = REQUEST_NONE;
  for (const Case &c : cases) {
    in.Write(c.line);
    EXPECT_EQ(Bioskey(), 1);
    EXPECT_EQ(CheckUserInput(), c.stop) << c.line;
    // The line is consumed either way.
    EXPECT_EQ(Bioskey(), 0) << c.line;
  }
  // At the console QUIT and FORCE leave nothing to carry out; the pings
  // wait for the end of the search.
  EXPECT_EQ(PendingRequest, REQUEST_NONE);
  EXPECT_EQ(Output([] { AnswerKeptPings(); }), "pong 3\npong 4\n");
  EXPECT_EQ(Output([] { AnswerKeptPings(); }), "");
  // At the end of input no one is left to stop the search: it stops now,
  // and the program is to end once it has returned.
  in.Close();
  EXPECT_EQ(CheckUserInput(), 1);
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_EQ(PendingRequest, REQUEST_NONE);  // the move of a game still goes out
}

TEST_F(PlayTest, ForceAndQuitWithdrawTheMoveOnlyInAnXBoardGame) {
  StdinPipe in;
  struct Case {
    int xboard, automove, test;
    const char *line;
    int request;
  };
  const Case cases[] = {
      {1, 0, 0, "force\n", REQUEST_LEAVE}, {1, 0, 0, "quit\n", REQUEST_QUIT},
      {1, 0, 0, "q\n", REQUEST_NONE},      {1, 0, 0, "exit\n", REQUEST_NONE},
      {1, 1, 0, "quit\n", REQUEST_NONE},   {1, 0, 1, "force\n", REQUEST_NONE},
      {0, 0, 0, "quit\n", REQUEST_NONE},
  };
  for (const Case &c : cases) {
    XBoard = c.xboard;
    AutoMove = c.automove;
    Params.test = c.test;
    PendingRequest = REQUEST_NONE;
    in.Write(c.line);
    EXPECT_EQ(CheckUserInput(), 1) << c.line;
    EXPECT_EQ(PendingRequest, c.request) << c.line << c.xboard << c.automove << c.test;
  }
  PendingRequest = REQUEST_NONE;
}

// A line too long to be taken whole is refused as one line, in the words
// of the dialogue: no tail of it stops the search or is carried out.
TEST_F(PlayTest, ALongLineDuringASearchIsRefusedWhole) {
  StdinPipe in;
  const std::string filler(300, 'x');
  struct Case {
    int protover, analyse;
    const char *message;
  };
  const Case cases[] = {
      {0, 0, "Error - Illegal Input!\n"},
      {0, 1, "Error - Illegal Input!\n"},
      {1, 1, "Error - Illegal Input!\n"},
      {2, 1, "Error (line too long): longer than 258 characters\n"},
  };
  for (const Case &c : cases) {
    XBoard = c.protover > 0;
    Protover = c.protover;
    AnalyseMode = c.analyse;
    PendingRequest = REQUEST_NONE;
    in.Write((filler + "quit\n").c_str());
    int stop = -1;
    EXPECT_EQ(Output([&] { stop = CheckUserInput(); }), c.message);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(PendingRequest, REQUEST_NONE);
    EXPECT_EQ(Bioskey(), 0);  // the whole line was read
  }
  XBoard = 0;
  Protover = 0;
  // The end of the input ends an analysis, which has no end of its own.
  in.Close();
  EXPECT_EQ(CheckUserInput(), 1);
  EXPECT_EQ(PendingRequest, REQUEST_QUIT);
  PendingRequest = REQUEST_NONE;
}

// Spacing the looks at the input must not starve it: a line that arrives
// during a search still stops it, also after a long search has left the
// node count of its last look far above the next search's count.
TEST_F(PlayTest, InputStopsTheSearchWithTheLooksSpaced) {
  StdinPipe in;
  for (int spacing : {0, 65536}) {
    person.input_poll_nodes = spacing;
    FreeHash();
    Params.depth = 2;  // the input is looked at from the third iteration on
    Params.movetime = 0.5f;
    Output([] { Comp(); });
    in.Write("?\n");
    Params.movetime = 60.0f;
    const TimeStamp began = ReadClock();
    MOVE m = NO_MOVE;
    Output([&] { m = Comp(); });
    const TimeStamp ended = ReadClock();
    const int64_t ms = (ended.time - began.time) * 1000 + (ended.millitm - began.millitm);
    EXPECT_NE(m, NO_MOVE) << spacing;
    EXPECT_LT(ms, 20000) << spacing;
    EXPECT_EQ(Bioskey(), 0) << spacing;  // the line was read
  }
}

TEST_F(PlayTest, AnalysisLinesAreClassified) {
  struct Case {
    const char *line;
    int request;
  };
  const Case cases[] = {
      {"e2e4\n", REQUEST_COMMAND}, {"Nf3\n", REQUEST_COMMAND},   {"e2e5\n", REQUEST_NONE},
      {"undo\n", REQUEST_COMMAND}, {"NEW\n", REQUEST_COMMAND},   {"edit\n", REQUEST_COMMAND},
      {"undo 2\n", REQUEST_NONE},  {"exit\n", REQUEST_LEAVE},   {"force\n", REQUEST_LEAVE},
      {"q\n", REQUEST_LEAVE},      {"quit\n", REQUEST_QUIT},     {"QUIT\n", REQUEST_QUIT},
      {".\n", REQUEST_PROGRESS},   {"time 100\n", REQUEST_NONE}, {"b\n", REQUEST_NONE},
      {"hint\n", REQUEST_NONE},    {"\n", REQUEST_NONE},         {"bk\n", REQUEST_NONE},
      {"ping 12\n", REQUEST_PING}, {"ping\n", REQUEST_NONE},     {"?\n", REQUEST_NONE},
      {"setboard 4k3/8/8/8/8/8/8/4K3 w - -\n", REQUEST_COMMAND},
      {"set 4k3/8/8/8/8/8/8/4K3 w - -\n", REQUEST_COMMAND},
      {"setboard\n", REQUEST_NONE},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(AnalysisRequest(c.line, Current_Board), c.request) << c.line;
  }
}

TEST_F(PlayTest, AnalysisInputDuringTheSearch) {
  StdinPipe in;
  AnalyseMode = 1;
  W.Root.RootBoard = Current_Board;
  start = ReadClock();
  W.Stats.Nodecount = 1000;
  W.Stats.Qnodes = 234;
  W.Root.GlobalDepth = 7;
  W.Root.TopPlyNMoves = 20;
  W.Root.TopPlyMoveno = 4;

  // "." answers with a progress line and the analysis goes on.
  in.Write(".\n");
  int r = -1;
  const std::string out = Output([&] { r = CheckUserInput(); });
  EXPECT_EQ(r, 0);
  double centis = -1;
  char rest[64] = "";
  ASSERT_EQ(sscanf(out.c_str(), "stat01: %lf %63[^\n]", &centis, rest), 2) << out;
  EXPECT_GE(centis, 0);
  EXPECT_STREQ(rest, "1234 7 15 20");

  // A move stops the search and waits to be carried out.
  PendingRequest = REQUEST_NONE;
  in.Write("e2e4\n");
  EXPECT_EQ(CheckUserInput(), 1);
  EXPECT_EQ(PendingRequest, REQUEST_COMMAND);
  EXPECT_STREQ(PendingLine, "e2e4\n");

  // A line that changes nothing is dropped.
  PendingRequest = REQUEST_NONE;
  in.Write("otim 100\n");
  EXPECT_EQ(CheckUserInput(), 0);
  EXPECT_EQ(PendingRequest, REQUEST_NONE);

  in.Write("exit\n");
  EXPECT_EQ(CheckUserInput(), 1);
  EXPECT_EQ(PendingRequest, REQUEST_LEAVE);
  AnalyseMode = 0;
  W.Stats.Nodecount = W.Stats.Qnodes = 0;
}

}  // namespace
