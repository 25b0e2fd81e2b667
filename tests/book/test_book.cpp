/*
 * Runs the opening book through its whole life: loading text, refusing files that are no book,
 * choosing moves by weight, saving, and learning from PGN games. Load, Change and Study write
 * scratch files, drive the book code and hand back what it printed, which the tests compare with
 * expected text. The resulting entries are then read from the globals Openings and NPos. Because
 * BOOK_FILE, the table, stdin and the working directory belong to the whole process, a test that
 * changes them affects the next one unless they are set again or put back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "book/study.h"
#include "book/writer.h"
#include "moves/moves.h"

namespace {

// The e3 field belongs to the key: a board keeps the en-passant square after a double step even
// when no pawn can capture there, and book positions are matched as exact text.
const char *const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";

// The same name gives the same path on every call, so a test can rebuild the path that Load used
// and expect it in the printed message.
std::string Scratch(const char *name) {
  return (std::filesystem::temp_directory_path() / (std::string("caldrix_book_") + name)).string();
}

// Binary mode keeps CRLF ends and zero bytes as given. The temporary stream closes at the end of
// the statement, so the file is complete before the code under test opens it.
void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds a bare move, without flags or promotion. Squares count from a8 = 0 to h1 = 63, so e2e4 is
// 52 + 64 * 36 = 2356. Callers add a promotion as a multiple of 4096: 1 queen, 3 knight, 4 bishop.
MOVE Mv(const char *text) {
  const int from = GetSquare(text[0], text[1]), to = GetSquare(text[2], text[3]);
  return from + 64 * to;
}

// Loads `text` as BOOK_FILE and returns what the loader printed.
std::string Load(const std::string &text) {
  const std::string path = Scratch("load.dat");
  WriteFile(path, text);
  snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", path.c_str());
  // Emptied before the capture starts, so a second Load in one test counts its own positions and
  // the returned text holds the loader's output alone.
  FreeOpenings();
  testing::internal::CaptureStdout();
  LoadOpeningBook();
  return testing::internal::GetCapturedStdout();
}

// Tests that fill the table use this fixture; its TearDown empties the table, so checks such as
// NPos == 0 do not depend on which test ran before.
class Book : public testing::Test {
 protected:
  void TearDown() override { FreeOpenings(); }
};

TEST_F(Book, LoadReportsAndParsesEntries) {
  const std::string start = START_FEN;
  // Promotions in either case, weights, CRLF ends, a position without
  // entries (adds nothing), text after #END# never read.
  const std::string out = Load(start + "\r\ne2e4{12} d2d4{30}\r\n" +
                               "8/4P3/8/8/8/8/8/k6K w - -\ne7e8Q{2} e7e8n{0}\n" +
                               "8/8/8/8/8/8/8/k6K w - -\n\n" + "#END#\n" + AFTER_E4 + "\ne7e5{1}\n");
  const std::string path = Scratch("load.dat");
  EXPECT_EQ(out, "Loading Opening Book " + path + " ... OK\n[2 Positions]\n");
  // Three positions stand before #END#, but the one without moves is not counted. The check is an
  // ASSERT because the lines below index Openings[1].
  ASSERT_EQ(NPos, 2);
  EXPECT_EQ(Openings[0].FEN, start);
  EXPECT_EQ(Openings[0].m, (std::vector<MOVE>{Mv("e2e4"), Mv("d2d4")}));
  EXPECT_EQ(Openings[0].sc, (std::vector<int>{12, 30}));
  // The promotion letter counts in either case: Q adds 4096 * 1 and n adds 4096 * 3. The entry of
  // weight 0 is kept, not dropped.
  EXPECT_EQ(Openings[1].m, (std::vector<MOVE>{Mv("e7e8") + 4096 * 1, Mv("e7e8") + 4096 * 3}));
  EXPECT_EQ(Openings[1].sc, (std::vector<int>{2, 0}));

  EXPECT_EQ(Load(start + "\ne2e4{1}\n"), "Loading Opening Book " + path + " ... OK\n[1 Position]\n");
  EXPECT_EQ(Load(""), "Loading Opening Book " + path + " ... OK\n[0 Positions]\n");
  // No #END# and no final newline: read to the end.
  Load(start + "\ne2e4{1}\n" + AFTER_E4 + "\ne7e5{4}");
  EXPECT_EQ(NPos, 2);
  EXPECT_EQ(Openings[1].sc[0], 4);
}

TEST_F(Book, LoadSurvivesLongLinesAndJunk) {
  std::string moves;
  for (int i = 0; i < 200; i++) moves += "e2e4{1} ";
  // None of the trailing pieces may become a move: zz9 names no squares, e2e4 has no weight, {x}
  // has no move, and a7a8{5 is never closed. The count of 200 below proves it.
  Load(std::string(START_FEN) + "\n" + moves + "zz9{3} e2e4 {x} a7a8{5\n" + std::string(5000, 'x') +
       "\n\xff\xfe{}\n");
  ASSERT_GE(NPos, 1);
  EXPECT_EQ(Openings[0].m.size(), 200u);  // more than 127 moves are kept whole
}

TEST_F(Book, MissingFile) {
  // BOOK_FILE is set by hand here because Load would create the file first.
  snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", Scratch("does-not-exist.dat").c_str());
  testing::internal::CaptureStdout();
  LoadOpeningBook();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Could not find Opening Book " + Scratch("does-not-exist.dat") + "!\n");
  EXPECT_EQ(NPos, 0);
  Board b;
  SetBoard(&b, START_FEN);
  int percent = -1;
  EXPECT_EQ(CheckOpening(&b, &percent), NO_MOVE);
}

// Names `path` as BOOK_FILE the way an option does; returns what it printed.
std::string Change(const std::string &path, bool *changed) {
  // Unlike Load, this does not empty the table first: what a refused change leaves in force is the
  // very thing to be checked.
  snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", path.c_str());
  testing::internal::CaptureStdout();
  *changed = ChangeOpeningBook();
  return testing::internal::GetCapturedStdout();
}

TEST_F(Book, AFileNamedByAnOptionThatIsNoBookLeavesTheBookInForce) {
  const std::string start = START_FEN, good = Scratch("good.dat"), bad = Scratch("bad.dat");
  WriteFile(good, start + "\ne2e4{5}\n#END#");
  bool changed = false;
  EXPECT_EQ(Change(good, &changed), "Loading Opening Book " + good + " ... OK\n[1 Position]\n");
  ASSERT_TRUE(changed);

  // Each row is a file that must be refused, with the words expected. The row with a tab and a
  // zero byte gives its length, 2, since a plain literal would end at the zero. The last row's 17
  // bytes are one more than a multiple of 16.
  const struct {
    std::string path, text, says;
  } cases[] = {
      {bad, "root:x:0:0:root:/root:/bin/bash\n", "is not a book (line 1: not a position of four FEN fields)"},
      {bad, start + "\ne2e4{5}\nKKKKKKKK/8/8/8/8/8/8/7k w - -\ne2e4{1}\n",
       "is not a book (line 3: each side needs exactly one king)"},
      {bad, start + "\ne2e4 d2d4\n", "is not a book (line 2: no move entry (such as e2e4{10}))"},
      {bad, start + "\n", "is not a book (line 1: a position without its move line)"},
      {bad, std::string("\t\0", 2) + start + "\ne2e4{5}\n",
       "is not a book (line 1: not written as four FEN fields with one blank between each)"},
      {"/dev/zero", "", "refused (not a regular file)"},
      {Scratch("short.bin"), std::string(17, '\0'), "is damaged (its size is not a multiple of 16 bytes)"},
  };
  for (const auto &c : cases) {
    // Empty text marks a path that is used as it stands; /dev/zero must not be written to.
    if (!c.text.empty()) WriteFile(c.path, c.text);
    EXPECT_EQ(Change(c.path, &changed),
              "Opening Book " + c.path + " " + c.says + " - not used\nThe book in force stays: " + good + "\n");
    EXPECT_FALSE(changed) << c.text;
    // The option overwrote BOOK_FILE before the check ran, so a refusal has to restore the name as
    // well as keep the entries.
    EXPECT_EQ(std::string(BOOK_FILE), good);
    ASSERT_EQ(NPos, 1);
    EXPECT_EQ(Openings[0].m, std::vector<MOVE>{Mv("e2e4")});
    EXPECT_EQ(FindOpening(START_FEN), 0);
  }
  // An empty book is a book.
  WriteFile(bad, "#END#");
  EXPECT_EQ(Change(bad, &changed), "Loading Opening Book " + bad + " ... OK\n[0 Positions]\n");
  EXPECT_TRUE(changed);
  EXPECT_EQ(NPos, 0);
  std::filesystem::remove(good);
  std::filesystem::remove(bad);
  std::filesystem::remove(Scratch("short.bin"));
}

TEST_F(Book, StartUpRefusesADeviceAtOnce) {
  // The device never ends, so a loader that read it before looking at its type would not return.
  snprintf(BOOK_FILE, sizeof BOOK_FILE, "/dev/urandom");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(LoadOpeningBook());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Opening Book /dev/urandom refused (not a regular file) - not used\n");
  EXPECT_EQ(NPos, 0);
}

TEST_F(Book, WeightedChoiceAndShare) {
  Load(std::string(START_FEN) + "\ne2e4{3} d2d4{1}\n");
  Board b;
  SetBoard(&b, START_FEN);
  // A fixed seed makes rand() give the same sequence in every run. With weights 3 and 1 the shares
  // are 3/4 and 1/4; over 4000 draws the standard deviation of the share is about 0.007, so the
  // margin of 0.03 is wide.
  srand(12345);
  int e4 = 0, d4 = 0;
  for (int i = 0; i < 4000; i++) {
    int percent = -1;
    const MOVE m = CheckOpening(&b, &percent);
    if (m == Mv("e2e4")) {
      e4++;
      EXPECT_EQ(percent, 75);
    } else {
      ASSERT_EQ(m, Mv("d2d4"));
      d4++;
      EXPECT_EQ(percent, 25);
    }
  }
  EXPECT_NEAR(e4 / 4000.0, 0.75, 0.03);
  EXPECT_EQ(e4 + d4, 4000);
}

TEST_F(Book, PositionsThatAreNotPlayed) {
  int percent;
  Board b;
  // Total weight 0; an illegal book move; a middle-game position.
  Load(std::string(START_FEN) + "\ne2e4{0} d2d4{0}\n" + AFTER_E4 + "\ne2e4{5}\n" +
       "4k3/8/8/8/8/8/8/R3K3 w - -\na1a8{5}\n");
  SetBoard(&b, START_FEN);
  EXPECT_EQ(CheckOpening(&b, &percent), NO_MOVE);
  SetBoard(&b, AFTER_E4);
  EXPECT_EQ(CheckOpening(&b, &percent), NO_MOVE);
  // The rook move a1a8 is legal here and has weight 5, so it is the position that is turned down,
  // not the move.
  SetBoard(&b, "4k3/8/8/8/8/8/8/R3K3 w - -");
  EXPECT_EQ(CheckOpening(&b, &percent), NO_MOVE);
}

TEST_F(Book, ExactFenMatchAndFirstRecordWins) {
  Load(std::string(START_FEN) + "\ne2e4{1}\n" + START_FEN + "\nd2d4{1}\n");
  Board b;
  int percent;
  SetBoard(&b, START_FEN);
  EXPECT_EQ(CheckOpening(&b, &percent), Mv("e2e4"));
  // Just White's queen-side right is missing, yet the text differs, so the record for the start
  // position does not match.
  SetBoard(&b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq -");  // other rights
  EXPECT_EQ(CheckOpening(&b, &percent), NO_MOVE);
}

TEST_F(Book, SaveLoadRoundTripKeepsFlaggedMoves) {
  // A learnt castling move and a learnt en-passant capture carry flags.
  Board b;
  const char *castle_fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
  const char *ep_fen = "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6";
  SetBoard(&b, castle_fen);
  AddOpening(castle_fen, CASTLE_WK, 4);
  AddBookMove(0, Mv("a1a8"), 0);
  AddOpening(ep_fen, Mv("e5d6") | MOVE_EP, 7);
  // Promotion code 4 must come out as the letter b in the saved text.
  AddOpening("8/4P3/8/8/8/8/8/k6K w - -", Mv("e7e8") + 4096 * 4, 1);

  const std::string path = Scratch("round.dat");
  ASSERT_EQ(WriteOpeningBook(path.c_str()), 1);
  EXPECT_EQ(ReadFile(path), std::string(castle_fen) + "\ne1g1{4} a1a8{0}\n" + ep_fen +
                                "\ne5d6{7}\n8/4P3/8/8/8/8/8/k6K w - -\ne7e8b{1}\n#END#");
  // A copy, because Load empties Openings before it reads the saved text back.
  const std::vector<Opening> saved = Openings;
  Load(ReadFile(path));
  ASSERT_EQ(NPos, 3);
  // The moves are left out of this comparison: the file holds e1g1 and e5d6 as plain squares, so
  // they come back without the flags they were added with.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(Openings[i].FEN, saved[i].FEN);
    EXPECT_EQ(Openings[i].sc, saved[i].sc);
  }
  // Read back bare, the flags return when the moves are used.
  SetBoard(&b, castle_fen);
  EXPECT_EQ(CompleteMove(&b, Openings[0].m[0]), CASTLE_WK);
  SetBoard(&b, ep_fen);
  int percent = -1;
  const MOVE m = CheckOpening(&b, &percent);
  EXPECT_EQ(CompleteMove(&b, m), Mv("e5d6") | MOVE_EP);
  // The sole entry has 7 of a total weight of 7, hence 100 percent.
  EXPECT_EQ(percent, 100);

  FreeOpenings();
  ASSERT_EQ(WriteOpeningBook(path.c_str()), 1);
  EXPECT_EQ(ReadFile(path), "#END#");
}

TEST_F(Book, FailedSaveKeepsTheOldBook) {
  AddOpening(START_FEN, Mv("e2e4"), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(WriteOpeningBook("/nonexistent-dir/book.dat"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Can't Open Output File /nonexistent-dir/book.dat!\n");

  // A write that fails after the file was created: the old file stays whole.
  if (std::filesystem::exists("/dev/full")) {
    const std::string dir = Scratch("full");
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/book.dat";
    WriteFile(path, "old book");
    // create_symlink throws when the name already exists, so a leftover from an interrupted run is
    // removed first.
    std::filesystem::remove(path + ".tmp");
    // The writer fills path.tmp before it replaces the book. Through this link its writes reach
    // /dev/full, which opens normally but fails every write with "no space left".
    std::filesystem::create_symlink("/dev/full", path + ".tmp");
    for (int i = 0; i < 2000; i++) AddBookMove(0, Mv("d2d4"), i);
    testing::internal::CaptureStdout();
    EXPECT_EQ(WriteOpeningBook(path.c_str()), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // Just the path is looked for, so the wording of the error may vary.
    EXPECT_NE(out.find(path), std::string::npos);
    EXPECT_EQ(ReadFile(path), "old book");
    std::filesystem::remove_all(dir);
  }
}

// --- study

// Runs STUDY on `pgn` with the given answers (after the file name).
std::string Study(const std::string &pgn, const std::string &answers) {
  const std::string dir = Scratch("study");
  std::filesystem::create_directories(dir);
  WriteFile(dir + "/games.pgn", pgn);
  // The first answer is the name without its ending; the study adds .pgn itself.
  WriteFile(dir + "/answers", "games\n" + answers);
  const auto cwd = std::filesystem::current_path();
  // The study opens the name relative to the working directory, so the directory changes before
  // stdin is reopened on the answers, and changes back before the scratch directory is removed.
  std::filesystem::current_path(dir);
  FILE *in = freopen("answers", "r", stdin);
  EXPECT_NE(in, nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  StudyFile();
  std::string out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  std::filesystem::current_path(cwd);
  // Moves stdin off the answers file before that is deleted; anything that reads stdin later meets
  // the end of input.
  if (!freopen("/dev/null", "r", stdin)) ADD_FAILURE();
  std::filesystem::remove_all(dir);
  return out;
}

const char *const WHITE_WINS_2500 =
    "[Event \"x\"]\n[WhiteElo \"2500\"]\n[BlackElo \"2100\"]\n[Result \"1-0\"]\n\n"
    "1. e4 {a comment} e5 2. Nf3 Nc6 3. Bb5 1-0\n\n";

TEST(Study, EloBonus) {
  // Below 2400 the bonus is 1; from there it is 2 plus one for each full 100 points, so 2650 gives
  // 2 + 2 = 4. The pair 2399 and 2400 pins the step.
  const int cases[][2] = {{0, 1}, {2399, 1}, {2400, 2}, {2500, 3}, {2650, 4}};
  for (const auto &c : cases) EXPECT_EQ(ELOBonus(c[0]), c[1]) << c[0];
}

const std::string REPORT_TAIL = "Type 'savebook' to write out the new positions\n\n";

TEST_F(Book, StudyStrengthensKnownMovesAndAddsOneEntryPerGame) {
  // Known e2e4 of weight 5 gains ELOBonus(2500) = 3; Black's moves are not
  // learnt; the first White position the book lacks is added, then the game is left.
  AddOpening(START_FEN, Mv("e2e4"), 5);
  AddBookMove(0, Mv("d2d4"), 0);
  const std::string out = Study(WHITE_WINS_2500, "20\n0\n1\nn\nn\ny\n");
  EXPECT_NE(out.find("Studying .\nFile games.pgn Studied\nTotal Games         : 1\n"
                     "Total New Positions : 1\nTotal New Moves     : 0\nLongest Line        : 2\n\n" +
                     REPORT_TAIL),
            std::string::npos)
      << out;
  ASSERT_EQ(NPos, 2);
  // 5 + 3 = 8 for the move played; d2d4 was not played and stays at 0.
  EXPECT_EQ(Openings[0].sc, (std::vector<int>{8, 0}));
  EXPECT_EQ(Openings[1].FEN, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6");
  EXPECT_EQ(Openings[1].m, (std::vector<MOVE>{Mv("g1f3")}));
  EXPECT_EQ(Openings[1].sc, (std::vector<int>{3}));

  // A second pass goes one entry further (unweighted: known moves gain 1,
  // the new move still starts at the rating's bonus).
  Study(WHITE_WINS_2500, "20\n0\n1\nn\nn\nn\n");
  EXPECT_EQ(Openings[0].sc, (std::vector<int>{9, 0}));
  EXPECT_EQ(Openings[1].sc, (std::vector<int>{4}));
  ASSERT_EQ(NPos, 3);
  EXPECT_EQ(Openings[2].FEN, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  EXPECT_EQ(Openings[2].m, (std::vector<MOVE>{Mv("f1b5")}));
  EXPECT_EQ(Openings[2].sc, (std::vector<int>{3}));
}

TEST_F(Book, StudyFilters) {
  const std::string draw =
      "[WhiteElo \"2500\"]\n[BlackElo \"2450\"]\n[Result \"1/2-1/2\"]\n\n1. d4 d5 1/2-1/2\n\n";
  // Draws refused, too short, rating too low: nothing learnt; verbose reasons.
  std::string out = Study(draw, "20\n2600\n9\nn\ny\nn\n");
  EXPECT_NE(out.find("\nLoaded Game Number 1  :  2 Moves, Winner = Drawn  \n"
                     "Winner's ELO (2450) too low - Skipping!\n"
                     "Game too short (2 moves) - Skipping!\nGame was a draw - Skipping!\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(NPos, 0);
  // Draw accepted: both sides learn, at the lower rating (2450 gives 2).
  Study(draw, "20\n0\n1\ny\nn\ny\n");
  // The first pass adds d2d4 at 2 and leaves the game. This one raises it to 4 and goes on to add
  // Black's reply.
  Study(draw, "20\n0\n1\ny\nn\ny\n");
  ASSERT_EQ(NPos, 2);
  EXPECT_EQ(Openings[0].sc, (std::vector<int>{4}));
  EXPECT_EQ(Openings[1].FEN, "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3");
  EXPECT_EQ(Openings[1].m, (std::vector<MOVE>{Mv("d7d5")}));
}

TEST_F(Book, StudyStopsAtIllegalTokenAndBadBracket) {
  const std::string games = std::string(WHITE_WINS_2500) + "[Result \"1-0\"]\n\n1. e4! e5 1-0\n\n" +
                            WHITE_WINS_2500;
  // The token "e4!" ends the whole study, not just its game. Had the third game been studied, it
  // would have added a second position, so NPos == 1 shows that it was not reached.
  const std::string out = Study(games, "20\n0\n1\nn\nn\ny\n");
  EXPECT_NE(out.find("Total Games         : 1\n"), std::string::npos) << out;
  EXPECT_EQ(NPos, 1);
  FreeOpenings();
  const std::string bad = Study("[Result \"1-0\"]\n\n1. e4 } e5 1-0\n", "20\n0\n1\nn\nn\ny\n");
  EXPECT_NE(bad.find("Bad Bracket Formation in PGN!\n"), std::string::npos);
  EXPECT_EQ(NPos, 0);
}

TEST_F(Book, StudyProgressMarks) {
  std::string games;
  // The first tag line of each game after the first is dropped with the
  // previous game's move text, so the result is on the second line.
  for (int i = 0; i < 1000; i++) games += "[Event \"x\"]\n[Result \"1-0\"]\n1. e4 1-0\n";
  const std::string out = Study(games, "1\n0\n1\nn\nn\nn\n");
  const size_t start = out.find("Studying ") + 9;
  const std::string marks = out.substr(start, out.find("\nFile") - start);
  // The first 999 games print one character each, and the thousandth prints the six characters of
  // "[1000]". Index 99 is thus the hundredth game, marked x.
  EXPECT_EQ(marks.size(), 999u + 6);
  EXPECT_EQ(marks[99], 'x');
  EXPECT_EQ(marks.substr(marks.size() - 6), "[1000]");
  // Games without a rating start the move at the lowest bonus, 1, and the 999 later games add 1
  // each.
  EXPECT_EQ(Openings[0].sc, (std::vector<int>{1000}));
}

TEST_F(Book, StudyMissingFileAndEndOfInput) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  WriteFile(Scratch("answers"), "no-such-file\n");
  ASSERT_NE(freopen(Scratch("answers").c_str(), "r", stdin), nullptr);
  testing::internal::CaptureStdout();
  StudyFile();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Can't Open File no-such-file.pgn!\n"),
            std::string::npos);
  std::filesystem::current_path(cwd);
  // Input that ends in the middle of the questions ends the study.
  const std::string out = Study(WHITE_WINS_2500, "20\n");
  EXPECT_EQ(out.find("Studied"), std::string::npos);
  ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
}

}  // namespace
