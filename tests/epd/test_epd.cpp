// The EPD test runner: splitting EPD lines, judging answers in every
// notation, and whole runs of small suites (report, log, missed positions,
// the game put back afterwards).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "epd/epd.h"
#include "moves/moves.h"
#include "search/root.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/worker.h"
#include "tb/syzygy.h"

namespace {

Worker &W = MainWorker;  // the root driver's worker, which the cases drive

// Builds a move from coordinates in the engine's packing: squares run from a8 = 0 to h1 = 63, the
// origin fills the low six bits, the target the next six, and the promotion code starts at 4096.
// "e2e4" is 52 + 64 * 36 = 2356; "e7e8q" is 12 + 64 * 4 + 4096 = 4364. With four characters s[4]
// is the terminator, which gives code 0.
MOVE Coord(const char *s, int flags = 0) {
  const int from = (s[0] - 'a') + 8 * ('8' - s[1]);
  const int to = (s[2] - 'a') + 8 * ('8' - s[3]);
  const int code = s[4] == 'q' ? 1 : s[4] == 'r' ? 2 : s[4] == 'n' ? 3 : s[4] == 'b' ? 4 : 0;
  return from + 64 * to + 4096 * code + flags;
}

// Drops the empty slots at the end only. An empty slot between two moves stays in the list and
// shows up as a mismatch.
std::vector<std::string> Bests(EpdBest best) {
  std::vector<std::string> v;
  for (int i = 0; i < EPD_BEST_COUNT; i++) v.emplace_back(best[i]);
  while (!v.empty() && v.back().empty()) v.pop_back();
  return v;
}

// ---------------------------------------------------------------- ParseEPD

struct EpdCase {
  std::string line;
  // What ParseEPD returns. For 0 the test looks at no other field, so the position given in such a
  // row is not compared.
  int usable;
  std::string position;
  std::vector<std::string> best;
  std::string id;
};

TEST(ParseEPD, TableOfLines) {
  // The trailing blank belongs to the position: ParseEPD keeps the text up to the first operation
  // as it stands, and the report and the log show it that way.
  const std::string wac1 = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - ";
  // Eleven moves for ten slots: the last one, c2, has to be dropped. The long rows of the table
  // test the other limits in the same way: 19 characters of a move, 111 of an id and 99 of a
  // position are kept.
  const std::string eleven = "bm a1 b1 c1 d1 e1 f1 g1 h1 a2 b2 c2;";
  const EpdCase cases[] = {
      {wac1 + "bm Qg6; id \"WAC.001\";\n", 1, wac1, {"Qg6"}, "\"WAC.001\""},
      {wac1 + "bm Qg6; id \"WAC.001\";\r\n", 1, wac1, {"Qg6"}, "\"WAC.001\""},
      {wac1 + "bm Nf3 e4; id two", 1, wac1, {"Nf3", "e4"}, "two"},
      {wac1 + "bm Qg6;", 1, wac1, {"Qg6"}, ""},
      {wac1 + "bm Qg6", 1, wac1, {"Qg6"}, ""},
      {wac1 + "bm Qg6  Rd7 ;", 1, wac1, {"Qg6", "Rd7"}, ""},
      {"  * " + wac1 + "bm Qg6;", 1, wac1, {"Qg6"}, ""},
      {wac1 + "am Qg6; id \"x\";", 0, wac1, {}, ""},
      {wac1 + "c0 \"bm \"; id \"x\";", 0, wac1, {}, ""},  // "bm " inside a comment is no operation
      {wac1 + "c0 \"solid \"; bm Qg6; id \"x\";", 1, wac1, {"Qg6"}, "\"x\""},
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w -", 0, "", {}, ""},
      {"8/8/8/8 w - - bm e4", 0, "", {}, ""},  // 19 characters
      {"8/8/8/8/8/8/8/K6k w  - bm Kb2;", 1, "8/8/8/8/8/8/8/K6k w  - ", {"Kb2"}, ""},
      {"", 0, "", {}, ""},
      // Fields longer than their slots are cut, never overrun.
      {wac1 + eleven, 1, wac1, {"a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2"}, ""},
      {wac1 + "bm " + std::string(40, 'Q') + ";", 1, wac1, {std::string(19, 'Q')}, ""},
      {wac1 + "bm e4; id " + std::string(200, 'i'), 1, wac1, {"e4"}, std::string(111, 'i')},
      {std::string(150, 'p') + " w - - bm e4;", 1, std::string(99, 'p'), {"e4"}, ""},
  };
  for (const EpdCase &c : cases) {
    SCOPED_TRACE(c.line);
    char position[EPD_POS_SIZE];
    EpdBest best;
    char id[EPD_ID_SIZE];
    // Fatal on a mismatch, since the buffers are not initialised here and a refused line may leave
    // them unset.
    ASSERT_EQ(ParseEPD(c.line.c_str(), position, best, id), c.usable);
    if (!c.usable) continue;
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(Bests(best), c.best);
    EXPECT_EQ(id, c.id);
  }
}

TEST(EpdScore, MateScoresMoveToTheEpdScale) {
  // Above MATE_BOUND a score is moved down by EPD_MATE_SHIFT so that mates count back from 32767:
  // two below the engine's maximum becomes 32765, and the negative side mirrors it.
  EXPECT_EQ(EpdScore(INFINITY_SCORE - 2), 32765);
  EXPECT_EQ(EpdScore(-(INFINITY_SCORE - 2)), -32765);
  EXPECT_EQ(EpdScore(MATE_BOUND + 1), MATE_BOUND + 1 - EPD_MATE_SHIFT);
  // The bound itself is not shifted, so the comparison has to be strict: MATE_BOUND + 1 moves,
  // MATE_BOUND does not.
  EXPECT_EQ(EpdScore(MATE_BOUND), MATE_BOUND);
  // Tablebase results have a scale of their own: a loss given with distance 4 is shown as 4 short
  // of SYZYGY_SHOWN_WIN, with a minus sign.
  EXPECT_EQ(EpdScore(SyzygyScore(SYZYGY_LOSS, 4, true)), -(SYZYGY_SHOWN_WIN - 4));
  EXPECT_EQ(EpdScore(-MATE_BOUND), -MATE_BOUND);
  EXPECT_EQ(EpdScore(-37), -37);
}

// ---------------------------------------------------------------- SameMove

struct SameCase {
  const char *fen;
  MOVE move;
  const char *text;
  int same;
};

TEST(SameMove, EveryNotationTheParserReads) {
  const char *start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  const char *castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
  const char *promo = "3r3k/4P3/8/8/8/8/8/K7 w - -";
  const char *bxc3 = "4k3/8/8/8/8/2n5/1P1B4/4K3 w - -";
  // Castling matches in its letter or zero form only; the king's move e1g1 does not. A promotion
  // has to name its piece, as "e8" alone fits several moves. On the last board bishop and pawn can
  // both take on c3, so a wrong reading of the letter b picks the other piece.
  const SameCase cases[] = {
      {start, Coord("e2e4"), "e4", 1},
      {start, Coord("e2e4"), "E2E4", 1},
      {start, Coord("e2e4"), "e2e4", 1},
      {start, Coord("e2e4"), "e3", 0},
      {start, Coord("g1f3"), "Nf3", 1},
      {start, Coord("g1f3"), "Ng1f3", 0},  // no such shape
      {start, Coord("g1f3"), "Nf3+", 1},
      {start, Coord("g1f3"), "N", 0},
      {start, Coord("g1f3"), "Nf3+++++", 0},
      {start, NO_MOVE, "e4", 0},
      {castle, CASTLE_WK, "O-O", 1},
      {castle, CASTLE_WK, "o-o", 1},
      {castle, CASTLE_WK, "0-0", 1},
      {castle, CASTLE_WK, "O-O+", 1},
      {castle, CASTLE_WK, "O-O-O", 0},
      {castle, CASTLE_WQ, "O-O-O", 1},
      {castle, CASTLE_WQ, "0-0-0", 1},
      {castle, CASTLE_WQ, "O-O", 0},
      {castle, CASTLE_WK, "e1g1", 0},
      {promo, Coord("e7e8q"), "e8=Q", 1},
      {promo, Coord("e7e8q"), "e8Q", 1},
      {promo, Coord("e7e8q"), "e7e8q", 1},
      {promo, Coord("e7e8n"), "e8=Q", 0},
      {promo, Coord("e7d8r"), "exd8=R+", 1},
      {promo, Coord("e7d8r"), "exd8R", 1},
      {promo, Coord("e7e8q"), "e8", 0},  // ambiguous
      // Suites write SAN: the case of a leading b settles bishop or pawn.
      {bxc3, Coord("d2c3"), "Bxc3", 1},
      {bxc3, Coord("b2c3"), "bxc3", 1},
      {bxc3, Coord("b2c3"), "Bxc3", 0},
  };
  const Board saved = Current_Board;
  for (const SameCase &c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " | " + c.text);
    // SameMove is given no board: it reads the text against Current_Board, which therefore has to
    // hold the case's position first.
    SetBoard(&Current_Board, c.fen);
    EXPECT_EQ(SameMove(c.move, c.text), c.same);
  }
  SetBoard(&Current_Board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  Current_Board = saved;
}

TEST(CorrectMove, PrintsTheListAndAcceptsAnyOfIt) {
  SetBoard(&Current_Board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  // The slots not named here are empty strings, and these end the list that CorrectMove prints.
  EpdBest two = {"Nf3", "e4"};
  testing::internal::CaptureStdout();
  EXPECT_EQ(CorrectMove(Coord("e2e4"), two), 1);
  EXPECT_EQ(CorrectMove(Coord("g1f3"), two), 1);
  EXPECT_EQ(CorrectMove(Coord("d2d4"), two), 0);
  // The answers are printed on each call, also when the move is wrong, hence three copies for
  // three calls. With a single answer the label turns singular, as the next case shows.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "--Answers: Nf3 e4   --Answers: Nf3 e4   --Answers: Nf3 e4   ");
  EpdBest one = {"d4"};
  testing::internal::CaptureStdout();
  EXPECT_EQ(CorrectMove(Coord("d2d4"), one), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "--Answer: d4   ");
}

// ---------------------------------------------------------------- whole runs

// Mate in one: Ra8 is the only mate.
const char *const kMate = "6k1/5ppp/8/8/8/8/8/R5K1 w - - ";
// One legal move (Kxg2): searched to two plies only.
const char *const kForced = "k7/8/8/8/8/8/6r1/7K w - - ";

// Runs whole suites on the real search. SetUp puts the globals a run depends on at known values
// and gives each test a directory of its own; Write, Read and Run do the file work, and TearDown
// removes the directory.
class SuiteRun : public testing::Test {
 protected:
  void SetUp() override {
    // Depth and time differ from the 1 and 1.0 that a one-second run leaves behind, so the checks
    // after a run prove that it set them.
    Params.depth = 5;
    Params.movetime = 10.0f;
    Params.wskill = Params.bskill = 10;
    Params.hash = 10;
    Params.test = 0;
    // Book and tablebases are off so that the answers come from the search.
    BookON = 0;
    TBON = 0;
    // The running test's name is part of the path, so no two cases of this fixture share files.
    dir_ = testing::TempDir() + "caldrix_epd_" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // Clears what an interrupted run may have left. If this fails, the fatal assertion in SetUp
    // keeps the test body from running.
    std::string cmd = "rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    SetBoard(&Current_Board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }

  std::string Write(const std::string &name, const std::string &text) {
    const std::string path = dir_ + name;
    std::ofstream(path) << text;
    return path;
  }
  static std::string Read(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs a suite with the given answers to its questions; returns stdout.
  std::string Run(const std::string &file, int seconds, const std::string &answers = "") {
    // The questions are answered from a file because the runner reads a FILE stream. The answers
    // come in the order asked, one a line; with none given, the first question meets the end of
    // input.
    const std::string path = Write("answers.txt", answers);
    FILE *in = fopen(path.c_str(), "r");
    testing::internal::CaptureStdout();
    RunTestSuiteFrom(file.c_str(), seconds, in);
    fclose(in);
    return testing::internal::GetCapturedStdout();
  }

  std::string dir_;
};

TEST_F(SuiteRun, OnePositionSolved) {
  const std::string suite = Write("one.epd", std::string(kMate) + "bm Ra8#; id \"mate\";\n");
  const std::string out = Run(suite, 1);
  EXPECT_NE(out.find(suite + " Loaded OK!\n"), std::string::npos);
  EXPECT_NE(out.find("\n\nPosition 1 - White to play\n--------------------------\n"
                     "ID = \"mate\"\nFEN = " + std::string(kMate) + "\n"),
            std::string::npos);
  EXPECT_NE(out.find("--Answer: Ra8#    ** Correct **\nTime To Solution = "), std::string::npos);
  EXPECT_NE(out.find("Correct So Far : 1/1\n"), std::string::npos);
  EXPECT_NE(out.find("\n\nTest Completed.\nResults;\nCorrect : 1/1\nAverage Time To Solution = "),
            std::string::npos);
  // The test flag is cleared after the run, while depth and time keep the values the run gave
  // them.
  EXPECT_EQ(Params.test, 0);
  EXPECT_EQ(Params.depth, 1);
  EXPECT_FLOAT_EQ(Params.movetime, 1.0f);
}

TEST_F(SuiteRun, HeadingsAreUnderlinedToTheirLength) {
  std::string text;
  // A hundred positions take the number from one digit to three. "Position 1 - White to play" has
  // 26 characters, and each further digit adds one dash; the line break after the dashes makes the
  // count exact.
  for (int i = 0; i < 100; i++) text += std::string(kMate) + "bm Ra8#;\n";
  const std::string out = Run(Write("hundred.epd", text), 1);
  EXPECT_NE(out.find("Position 1 - White to play\n" + std::string(26, '-') + "\n"),
            std::string::npos);
  EXPECT_NE(out.find("Position 10 - White to play\n" + std::string(27, '-') + "\n"),
            std::string::npos);
  EXPECT_NE(out.find("Position 100 - White to play\n" + std::string(28, '-') + "\n"),
            std::string::npos);
  EXPECT_NE(out.find("Correct : 100/100\n"), std::string::npos);
}

TEST_F(SuiteRun, LogAndMissedPositions) {
  // Kh2 would step onto the rook's rank and is illegal, so the engine cannot give this answer and
  // the position is certain to be missed.
  const std::string missed_line = std::string(kForced) + "bm Kh2; id \"forced\";\n";
  // The first line is too short to be usable and is passed over without being counted, which
  // leaves three positions. The last one lists two king moves as best, yet Ra8 mates: the runner
  // accepts another mate as correct, so the total is 2 of 3.
  const std::string suite = Write(
      "mixed.epd", "too short\n" + std::string(kMate) + "bm Ra8#; id \"m1\";\n" + missed_line +
                       std::string(kMate) + "bm Kf2 Kf1; id \"alt\";\n");
  const std::string log = dir_ + "run.log", missed = dir_ + "missed.epd";
  // The name is asked for: its ".epd" is optional.
  const std::string name = suite.substr(0, suite.size() - 4);
  const std::string out = Run("", 1, name + "\n" + log + "\n" + missed + "\n");

  EXPECT_NE(out.find("Directory of EPD Files\n\n"), std::string::npos);
  EXPECT_NE(out.find("\nPlease Choose : " + suite + " Loaded OK!\n"
                     "Output Log File ('.' for none) : " + log + " Opened OK!\n"
                     "Missed Positions File ('.' for none) : " + missed + " Opened OK!\n"),
            std::string::npos);
  EXPECT_NE(out.find(" !! Incorrect !!\nCorrect So Far : 1/2\n"), std::string::npos);
  EXPECT_NE(out.find("--Answers: Kf2 Kf1    ** Alternative CM Found **\nTime To Solution"),
            std::string::npos);
  EXPECT_NE(out.find("Correct : 2/3\n"), std::string::npos);

  // The missed line is copied out word for word, line break included, so the file can be run as a
  // suite in turn.
  EXPECT_EQ(Read(missed), missed_line);

  // The last line of the log belongs to the last search, whose figures
  // are still in the search's globals.
  const std::string text = Read(log);
  std::vector<std::string> lines;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  // Three positions and four lines of summary.
  ASSERT_EQ(lines.size(), 7u);
  // The position keeps its own trailing blank before the operations.
  EXPECT_EQ(lines[0].rfind(std::string(kMate) + " acd ", 0), 0u);
  EXPECT_NE(lines[0].find("; bm Ra8#; ce 3276"), std::string::npos);
  EXPECT_NE(lines[0].find("; id \"m1\"; pv "), std::string::npos);
  EXPECT_NE(lines[0].find("; c0 \"Correct\"; c1 \"tts = "), std::string::npos);
  EXPECT_NE(lines[1].find("; c0 \"Incorrect\""), std::string::npos);
  char expected[2048];
  // Builds the whole line as the log should hold it. Times are kept in hundredths of a second,
  // hence the division by 100. This works for the last position only, as each search overwrites
  // these figures.
  snprintf(expected, sizeof expected,
           "%s acd %d; acn %.0f; acs %.2f; bm Kf2 Kf1; ce %ld; id \"alt\"; pv %s; "
           "c0 \"Alternative Mate\"; c1 \"tts = %.2f\"",
           kMate, W.Root.GlobalDepth, static_cast<double>(W.Stats.Nodecount), TimeTaken / 100.0,
           EpdScore(W.Root.PreviousScore), PV_text, W.Root.TimeToSolution / 100.0);
  EXPECT_EQ(lines[2], expected);
  // Makes sure the line compared above really carried a mate score, so that the shifted scale was
  // used in it.
  EXPECT_GT(W.Root.PreviousScore, MATE_BOUND);
  EXPECT_EQ(lines[3], "Test Summary;");
  EXPECT_EQ(lines[4], "Correct : 2/3");
  EXPECT_EQ(lines[5].rfind("Average Time To Solution = ", 0), 0u);
  EXPECT_EQ(lines[6], "---END LOG---");
  EXPECT_FALSE(std::ifstream(log + ".tmp").good());
}

TEST_F(SuiteRun, PositionsTheEngineCannotPlayFromAreNamedAndSkipped) {
  // The third board has a pawn on a1; the last rank of the fourth adds up to 7 squares, 4 + 1 + 2.
  const char *const impossible[][2] = {
      {"8/8/8/8/8/8/8/8 w - - ", "each side needs exactly one king"},
      {"KKKKKKKK/8/8/8/8/8/8/7k w - - ", "each side needs exactly one king"},
      {"4k3/8/8/8/8/8/8/P3K3 w - - ", "a pawn stands on the first or last rank"},
      {"4k3/8/8/8/8/8/8/4K2 w - - ", "the board is not 8 ranks of 8 squares"},
  };
  std::string text;
  // The bm operation makes these lines usable to ParseEPD, so it is the check of the position that
  // turns them away.
  for (const auto &line : impossible) text += std::string(line[0]) + "bm Ka2;\n";
  text += std::string(kMate) + "bm Ra8#; id \"m1\";\n";
  const std::string log = dir_ + "run.log";
  const std::string suite = Write("impossible.epd", text);
  const std::string out = Run("", 1, suite + "\n" + log + "\n.\n");
  // The impossible lines come first in the suite, so line k + 1 of the file is entry k of the
  // table.
  for (int k = 0; k < 4; k++) {
    EXPECT_NE(out.find("\n\nLine " + std::to_string(k + 1) + " skipped: " + impossible[k][1] +
                       "\nFEN = " + impossible[k][0] + "\n"),
              std::string::npos)
        << impossible[k][0];
  }
  EXPECT_EQ(out.find("Stalemate"), std::string::npos);
  // The one position searched is the first.
  EXPECT_NE(out.find("\n\nPosition 1 - White to play\n"), std::string::npos);
  // A skipped line takes no position number and does not count in the score, so the good fifth
  // line is position 1 of 1.
  EXPECT_EQ(out.find("Position 2 - "), std::string::npos);
  EXPECT_NE(out.find("\n\nTest Completed.\nResults;\nCorrect : 1/1\n"
                     "Skipped : 4 (no position to play from)\nAverage Time To Solution = "),
            std::string::npos);
  const std::string logged = Read(log);
  EXPECT_NE(logged.find("Test Summary;\nCorrect : 1/1\nSkipped : 4 (no position to play from)\n"
                        "Average Time To Solution = "),
            std::string::npos);
  // The log gives the number of skipped lines but not the lines themselves.
  EXPECT_EQ(logged.find("8/8/8/8/8/8/8/8"), std::string::npos);
}

TEST_F(SuiteRun, TheGameIsPutBack) {
  ASSERT_TRUE(AppendMove(Coord("e2e4")));
  ASSERT_TRUE(AppendMove(Coord("e7e5")));
  ASSERT_TRUE(AppendMove(Coord("g1f3")));
  // Lowered first, because the move to take back then stands at index mvno. The entry stays in the
  // history, which leaves a move that can be replayed, and a run has to preserve that too.
  mvno--;
  UndoMove(&Current_Board, MoveHistory[mvno], UndoHistory[mvno]);
  const Board board = Current_Board;
  const int moves = mvno;
  // The whole arrays are copied, not just the first mvno entries, so the comparison also covers
  // what lies past the current move.
  std::vector<MOVE> history(MoveHistory.begin(), MoveHistory.end());
  std::vector<UNDO> undos(UndoHistory, UndoHistory + MAX_GAME);

  Run(Write("one.epd", std::string(kMate) + "bm Ra8#;\n"), 1);

  EXPECT_EQ(memcmp(&board, &Current_Board, sizeof board), 0);
  EXPECT_EQ(mvno, moves);
  EXPECT_TRUE(std::equal(history.begin(), history.end(), MoveHistory.begin()));
  EXPECT_EQ(memcmp(undos.data(), UndoHistory, sizeof UndoHistory), 0);
  // The taken-back move can still be replayed.
  EXPECT_EQ(MoveHistory[mvno], Coord("g1f3"));
}

TEST_F(SuiteRun, RefusalsAndEmptySuites) {
  const Board board = Current_Board;
  // A suite that cannot be opened must leave the board as it was and the test flag clear.
  EXPECT_EQ(Run(dir_ + "nosuch.epd", 1), "Can't Open File " + dir_ + "nosuch.epd!\n");
  EXPECT_EQ(memcmp(&board, &Current_Board, sizeof board), 0);
  EXPECT_EQ(Params.test, 0);

  // No usable position: nothing to divide by.
  std::string out = Run(Write("empty.epd", "junk\n\n8/8/8/8/8/8/8/K6k w - - am Kb2;\n"), 1);
  EXPECT_NE(out.find("Correct : 0/0\nAverage Time To Solution = 0.00 sec\n"), std::string::npos);

  // The time is asked again until it is in range; the outputs may be refused.
  const std::string suite = Write("one.epd", std::string(kMate) + "bm Ra8#;\n");
  // After the refused log and the "." for no missed file come four answers for the time: "abc", 0
  // and 3601 are refused and 1 is taken, so the question appears four times. The prompts run
  // together because typed input is not part of the output.
  out = Run("", 0, suite + "\n" + dir_ + "no/such/dir/log\n.\nabc\n0\n3601\n1\n");
  EXPECT_NE(out.find("Can't Open Output File " + dir_ + "no/such/dir/log!\n"
                     "Missed Positions File ('.' for none) : Set Time Limit [1-3600s] : "
                     "Set Time Limit [1-3600s] : Set Time Limit [1-3600s] : "
                     "Set Time Limit [1-3600s] : \n\nPosition 1"),
            std::string::npos);
  EXPECT_FLOAT_EQ(Params.movetime, 1.0f);

  // Input that ends before the questions are answered ends the run.
  Params.movetime = 7.0f;
  // The answers stop before the time is given. The run has to end there, without a search and with
  // the 7 seconds untouched.
  out = Run("", 0, suite + "\n.\n.\n");
  EXPECT_EQ(out.find("Position 1"), std::string::npos);
  EXPECT_FLOAT_EQ(Params.movetime, 7.0f);
}

TEST_F(SuiteRun, AFailedLogIsReportedAndLeavesNoFile) {
  // The log's name is a directory: the finished log cannot be put there.
  const std::string suite = Write("one.epd", std::string(kMate) + "bm Ra8#;\n");
  // The log still reports that it opened, as the trouble shows only when the finished text is to
  // go under this name. The run then has to report the failure and leave no ".tmp" file beside it.
  const std::string log = dir_ + "taken";
  ASSERT_EQ(system(("mkdir '" + log + "'").c_str()), 0);
  const std::string out = Run("", 1, suite + "\n" + log + "\n.\n");
  EXPECT_NE(out.find(log + " Opened OK!\n"), std::string::npos);
  EXPECT_NE(out.find("Can't Write Output File " + log + "!\n"), std::string::npos);
  EXPECT_FALSE(std::ifstream(log + ".tmp").good());
}

}  // namespace
