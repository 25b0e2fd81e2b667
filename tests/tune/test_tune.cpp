/*
 * Checks weight tuning from PGN games to finished personality file: games become packed positions
 * with a result, a scale is fitted to them, the tuner lowers the prediction error, and the file it
 * writes is read back and measured again. The tests drive this through process-wide state, chiefly
 * the personality in force (person), and also Skill, TuneArgs, PERSON_FILE, TuneInterrupted and
 * the working directory. A test that changes one of these has to put it back, and the fixture
 * resets the personality around each test. Tuner runs go through one helper that captures standard
 * output, so their log can be searched.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/pgn.h"
#include "eval/eval.h"
#include "moves/moves.h"
#include "pers/pers.h"
#include "shell/config.h"
#include "tune/run.h"
#include "tune/tune.h"

namespace {

const std::string GAMES = CALDRIX_SOURCE_DIR "/tests/tune/games.pgn";
const std::string RULES = CALDRIX_SOURCE_DIR "/tests/tune/rules.pgn";
constexpr int WIDE = 100000000;

// The path is the same on every run, so several tests delete leftovers before they rely on a file
// being new or absent.
std::string Scratch(const std::string &name) {
  return (std::filesystem::temp_directory_path() / ("caldrix_tune_" + name)).string();
}

// The stream is a temporary, so the file is flushed and closed before the function returns and can
// be read at once.
void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string rather than an error.
std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The braces zero every field not set here, so the terms switch is off unless a test turns it on
// afterwards.
TuneSettings Settings(const std::string &pgn, const std::string &out, int passes) {
  TuneSettings s{};
  snprintf(s.pgn, sizeof s.pgn, "%s", pgn.c_str());
  snprintf(s.out, sizeof s.out, "%s", out.c_str());
  s.passes = passes;
  s.positions = TUNE_POSITIONS;
  s.skip = TUNE_SKIP_PLIES;
  return s;
}

// Runs the tuner quietly; returns what it printed.
std::string Tune(const TuneSettings &s, int *written) {
  // Only one capture of standard output can be open at a time in GoogleTest, so a caller must
  // close its own before calling this.
  testing::internal::CaptureStdout();
  *written = RunTuner(s);
  return testing::internal::GetCapturedStdout();
}

// Resetting on both sides means a test neither inherits a changed personality nor leaves one
// behind, even when an ASSERT ends it early.
class Tuner : public testing::Test {
 protected:
  void SetUp() override { init_personality(); }
  void TearDown() override { init_personality(); }
};

// Only the file itself may be left in its directory: no temporary beside it.
void ExpectNoFileAt(const std::string &path) {
  EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << path;
}

}  // namespace

// Replays up to five games and checks at each ply that packing and unpacking gives back the same
// board and the same evaluation.
TEST_F(Tuner, PackedPositionsEvaluateAsTheBoardsTheyCameFrom) {
  FILE *f = fopen(GAMES.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::vector<MOVE> moves;
  int winner = 2, rating = 0, compared = 0;
  for (int game = 0; game < 5 && ImportPGNGame(f, moves, &winner, &rating); ++game) {
    Board b;
    SetBoard(&b, START_FEN);
    for (MOVE m : moves) {
      PackedPosition p;
      ASSERT_TRUE(PackPosition(&b, TUNE_DRAW, &p));
      Board u;
      UnpackPosition(p, &u);
      Board original = b;
      // memcmp looks at the whole struct, so the key and game stage, which the unpacked board is
      // not required to reproduce, are zeroed on both sides first.
      original.key = u.key = 0;
      original.gamestage = u.gamestage = 0;
      ASSERT_EQ(std::memcmp(&original, &u, sizeof u), 0) << "ply " << compared;
      EXPECT_EQ(EvalMain(GameEval, &u, -WIDE, WIDE), EvalMain(GameEval, &b, -WIDE, WIDE));
      // Runs on across games, so the ply shown on a failure is a count over all games, not within
      // one.
      ++compared;
      // Moving after the comparison includes the start position and leaves out the final position
      // of each game.
      DoMove(&b, m);
    }
  }
  fclose(f);
  EXPECT_GT(compared, 100);
}

TEST_F(Tuner, PositionsTakenAndLeftOut) {
  // Per game: opening plies, in check, not quiet, taken; and the label sum.
  struct Case {
    // The limit caps taken but not usable: with skip 2 and limit 5, usable stays 8 while taken is
    // 5.
    int skip, limit;
    // Each position falls into exactly one of the first four counts, so they add up to 14 in every
    // row: 0+1+1+12 with skip 0, 4+1+1+8 with skip 2. With skip 40 all 14 are opening, which shows
    // that the skip is applied before the check and quiet tests.
    int64_t opening, in_check, noisy, usable, taken;
    // A negative sum turns the label check off: when the limit leaves some usable positions out,
    // the sum depends on which ones were taken.
    int labels;
  };
  // The mating game gives six quiet positions (label 2, White won) and one
  // with a mating capture; the drawn game six quiet ones (label 1) and one in
  // check; the game with an illegal move is refused and the next still read.
  const Case cases[] = {
      {0, 1000, 0, 1, 1, 12, 12, 6 * 2 + 6 * 1},
      {2, 1000, 4, 1, 1, 8, 8, 4 * 2 + 4 * 1},
      {2, 5, 4, 1, 1, 8, 5, -1},
      {40, 1000, 14, 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    std::vector<PackedPosition> positions;
    TuneCounts counts;
    testing::internal::CaptureStdout();
    // The refused game is reported on standard error, and the report must contain its illegal
    // move, Ke3.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ReadTunePositions(RULES.c_str(), c.skip, c.limit, positions, &counts));
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Ke3"), std::string::npos);
    EXPECT_EQ(counts.games, 2);
    EXPECT_EQ(counts.bad_games, 1);
    EXPECT_EQ(counts.opening, c.opening) << "skip " << c.skip;
    EXPECT_EQ(counts.in_check, c.in_check) << "skip " << c.skip;
    EXPECT_EQ(counts.noisy, c.noisy) << "skip " << c.skip;
    EXPECT_EQ(counts.usable, c.usable) << "skip " << c.skip;
    EXPECT_EQ(counts.taken, c.taken) << "skip " << c.skip;
    ASSERT_EQ(static_cast<int64_t>(positions.size()), c.taken);
    if (c.labels >= 0) {
      int labels = 0;
      for (const PackedPosition &p : positions) labels += p.result;
      EXPECT_EQ(labels, c.labels) << "skip " << c.skip;
    }
  }
}

TEST_F(Tuner, ScaleMinimisesTheErrorAndTunedFileLowersIt) {
  std::vector<PackedPosition> positions;
  TuneCounts counts;
  ASSERT_TRUE(ReadTunePositions(GAMES.c_str(), TUNE_SKIP_PLIES, TUNE_POSITIONS, positions, &counts));
  ASSERT_GT(positions.size(), 500u);
  // The scale is fitted once, before tuning, and used again for the final error, so a lower error
  // there comes from the weights and not from a new fit.
  const double k = FitScale(positions);
  const double before = TuneError(positions, k);
  // A scale five percent larger or smaller must not do better than the fitted one.
  EXPECT_LE(before, TuneError(positions, k * 1.05));
  EXPECT_LE(before, TuneError(positions, k * 0.95));

  // A start away from the defaults: the weights that are not tuned must
  // come out as they went in.
  person.window = 40;
  person.use_null = 0;
  const Personality start = person;
  const std::string out = Scratch("tuned.per");
  std::remove(out.c_str());
  int written = 0;
  const std::string log = Tune(Settings(GAMES, out, 4), &written);
  ASSERT_EQ(written, 1) << log;
  EXPECT_EQ(std::memcmp(&person, &start, sizeof person), 0) << "the personality in force changed";
  EXPECT_NE(log.find("Error before"), std::string::npos);
  EXPECT_NE(log.find("Pass 1: error"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));

  // Every row once, each value in range, and the file loads without a message.
  const std::string text = ReadFile(out);
  for (const PersonalityParam *table : {phunk_list, phunk_extra}) {
    for (const PersonalityParam *row = table; row->name != nullptr; ++row) {
      // The space before and newline after make this match a whole name, so a row whose name is
      // the beginning or end of another is not mistaken for it.
      const size_t at = text.find(std::string(" ") + row->name + "\n");
      ASSERT_NE(at, std::string::npos) << row->name;
      EXPECT_EQ(text.find(std::string(" ") + row->name + "\n", at + 1), std::string::npos);
    }
  }
  FILE *f = fopen(out.c_str(), "r");
  ASSERT_NE(f, nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_person(f), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  fclose(f);
  // read_person has put the file's values into person. They must stay there for the last
  // TuneError, which takes no weights as an argument and measures the personality in force.
  Personality loaded = person;
  for (const PersonalityParam *table : {phunk_list, phunk_extra}) {
    for (const PersonalityParam *row = table; row->name != nullptr; ++row) {
      const int value = *PersonalityField(&loaded, row);
      EXPECT_GE(value, row->min) << row->name;
      EXPECT_LE(value, row->max) << row->name;
    }
  }
  EXPECT_EQ(loaded.window, 40);
  EXPECT_EQ(loaded.use_null, 0);
  EXPECT_EQ(std::memcmp(&loaded.terms, &start.terms, sizeof loaded.terms), 0)
      << "positional weights tuned without the terms switch";

  // With the learnt weights in force the same positions are predicted better.
  const double after = TuneError(positions, k);
  EXPECT_LT(after, before);
  std::remove(out.c_str());
}

// The terms switch tunes the positional weights as well, and they lower
// the error further than the specified weights alone.
TEST_F(Tuner, TermsSwitchTunesThePositionalWeights) {
  std::vector<PackedPosition> positions;
  TuneCounts counts;
  ASSERT_TRUE(ReadTunePositions(GAMES.c_str(), TUNE_SKIP_PLIES, TUNE_POSITIONS, positions, &counts));
  const Personality start = person;
  const int saved_skill = Skill;
  Skill = 10;  // the weights act at full skill only
  // One scale, fitted with the starting weights, serves both runs; otherwise their errors could
  // not be compared.
  const double k = FitScale(positions);
  double after[2];
  Personality loaded[2];
  for (int terms = 0; terms < 2; ++terms) {
    const std::string out = Scratch("terms.per");
    TuneSettings s = Settings(GAMES, out, 2);
    s.terms = terms;
    int written = 0;
    const std::string log = Tune(s, &written);
    ASSERT_EQ(written, 1) << log;
    FILE *f = fopen(out.c_str(), "r");
    ASSERT_NE(f, nullptr);
    // Starts the load from the defaults, so nothing left in person can pass for a value read from
    // the file.
    init_personality();
    read_person(f);
    fclose(f);
    loaded[terms] = person;
    after[terms] = TuneError(positions, k);
    // The second run must start from the same weights as the first, not from its result.
    person = start;
    std::remove(out.c_str());
  }
  EXPECT_NE(std::memcmp(&loaded[1].terms, &start.terms, sizeof start.terms), 0);
  EXPECT_LT(after[1], after[0]);
  // Skill goes back first, so that UseEvalTerms runs with the restored value and not with 10.
  Skill = saved_skill;
  UseEvalTerms();
}

TEST_F(Tuner, FailuresWriteNothing) {
  const std::string junk = Scratch("junk.pgn");
  WriteFile(junk, "no games here\n[Event \"x\"]\n");
  const std::string out = Scratch("fail.per");
  std::remove(out.c_str());
  struct Case {
    std::string pgn, out, message;
  };
  const Case cases[] = {
      {Scratch("missing.pgn"), out, "Can't Open File"},
      {junk, out, "No usable positions"},
      // Checked before the games are read.
      {GAMES, "/nonexistent-dir/tuned.per",
       "Cannot write /nonexistent-dir/tuned.per: No such file or directory. Nothing run.\n"},
  };
  for (const Case &c : cases) {
    // Starts at 1 so that the 0 expected below can only come from the run itself.
    int written = 1;
    const std::string log = Tune(Settings(c.pgn, c.out, 1), &written);
    EXPECT_EQ(written, 0) << c.message;
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    ExpectNoFileAt(c.out);
  }

  // Interrupted while reading: nothing is tuned or written.
  TuneInterrupted = 1;
  // The flag is already set when the run begins, so it stops without any signal. The run must also
  // clear it, or the next one would stop as well.
  int written = 1;
  const std::string log = Tune(Settings(GAMES, out, 1), &written);
  EXPECT_EQ(written, 0);
  EXPECT_NE(log.find("Interrupted"), std::string::npos);
  EXPECT_EQ(TuneInterrupted, 0);
  ExpectNoFileAt(out);
  std::remove(junk.c_str());
}

TEST_F(Tuner, TheDefaultOutputsAreNewFilesThatKeepTheRowsNotTuned) {
  // The shipped personality in a working directory of its own: network on,
  // tapered weights from tuned.wts beside it.
  const std::string dir = Scratch("defaults");
  // copy_file fails when its target exists, so a directory left by an earlier run has to go first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const char *name : {"tuned.per", "tuned.wts"})
    std::filesystem::copy_file(CALDRIX_SOURCE_DIR "/run/" + std::string(name), dir + "/" + name);
  const std::filesystem::path before = std::filesystem::current_path();
  // The personality, its weights and the default outputs are relative names, so the working
  // directory decides where they are read and written.
  std::filesystem::current_path(dir);
  const std::string shipped_per = ReadFile("tuned.per"), shipped_wts = ReadFile("tuned.wts");
  ASSERT_NE(shipped_per.find("\n1 person.use_network\n"), std::string::npos);
  char saved_name[NAME_SIZE];
  std::memcpy(saved_name, PERSON_FILE, sizeof saved_name);
  snprintf(PERSON_FILE, sizeof PERSON_FILE, "tuned.per");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(LoadPersonalityFile());
  testing::internal::GetCapturedStdout();

  // Copies TuneArgs instead of calling Settings, which would replace the default output name this
  // test is about.
  TuneSettings s = TuneArgs;
  snprintf(s.pgn, sizeof s.pgn, "%s", GAMES.c_str());
  s.passes = 1;
  int written = 0;
  const std::string log = Tune(s, &written);
  EXPECT_EQ(written, 1) << log;
  EXPECT_NE(log.find("Weights written to tune-out.wts\nPersonality written to tune-out.per\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(ReadFile("tuned.per"), shipped_per);
  EXPECT_EQ(ReadFile("tuned.wts"), shipped_wts);
  const std::string tuned = ReadFile("tune-out.per");
  EXPECT_NE(tuned.find("\n1 person.use_network\n"), std::string::npos);
  EXPECT_NE(tuned.find("\n1 person.use_phase\n"), std::string::npos);
  EXPECT_NE(tuned.find("\ntune-out.wts person.weights\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("tune-out.wts"));
  EXPECT_EQ(person.use_network, 1);  // the run put it back in force

  std::memcpy(PERSON_FILE, saved_name, sizeof saved_name);
  // Leaves the directory before deleting it, so the process does not stay in one that is gone.
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}

TEST_F(Tuner, FailedWriteKeepsTheOldFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string dir = Scratch("full");
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/old.per";
  WriteFile(path, "150 person.eval_futility\n");
  std::filesystem::remove(path + ".tmp");
  // Writes to /dev/full fail as if the disk were full. With the link in place of the temporary,
  // the new text cannot be stored and the old file must survive.
  std::filesystem::create_symlink("/dev/full", path + ".tmp");
  EXPECT_EQ(WritePersonalityFile(path.c_str(), person), 0);
  EXPECT_EQ(ReadFile(path), "150 person.eval_futility\n");
  // exists follows links and /dev/full is there, so false means the link itself was removed.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  std::filesystem::remove_all(dir);
}

TEST_F(Tuner, CommandLineSwitches) {
  const TuneSettings saved = TuneArgs;
  // The switches mix their forms on purpose: a value after an equals sign, joined on or after a
  // space, and a name in mixed case. File names must keep their capitals.
  const char *args[] = {"caldrix", "tune=Games.pgn", "tuneout=My.per", "tunepasses=7",
                        "TunePositions5000", "tuneskip 4", "tuneterms", "st3",
                        "tunemethod=Adam", "tunelambda30", "tunebatch=512"};
  std::vector<char *> argv;
  for (const char *a : args) argv.push_back(const_cast<char *>(a));
  const int saved_time = testtime;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data()), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(TuneArgs.pgn, "Games.pgn");
  EXPECT_STREQ(TuneArgs.out, "My.per");
  EXPECT_EQ(TuneArgs.passes, 7);
  EXPECT_EQ(TuneArgs.positions, 5000);
  EXPECT_EQ(TuneArgs.skip, 4);
  EXPECT_EQ(TuneArgs.terms, 1);
  EXPECT_EQ(TuneArgs.method, TUNE_ADAM);
  EXPECT_EQ(TuneArgs.lambda, 30);
  EXPECT_EQ(TuneArgs.batch, 512);
  EXPECT_EQ(testtime, 3);  // the other switches read as before
  testtime = saved_time;
  TuneArgs = saved;
}
