#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "board/board.h"
#include "moves/position.h"
#include "pers/pers.h"
#include "shell/config.h"
#include "tune/fit.h"
#include "tune/selfplay.h"
#include "tune/tune.h"

namespace {

std::string Scratch(const std::string &name) {
  // The process id keeps two test runs at once (two builds, two trees) apart.
  return (std::filesystem::temp_directory_path() /
          ("caldrix_selfplay_" + std::to_string(getpid()) + "_" + name)).string();
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SelfPlaySettings Settings(const std::string &out, int64_t seed, int processes) {
  SelfPlaySettings s = SelfPlayArgs;
  snprintf(s.out, sizeof s.out, "%s", out.c_str());
  s.openings[0] = '\0';
  s.games = 3;
  s.nodes = 400;
  s.seed = seed;
  s.processes = processes;
  s.random_plies = -1;
  return s;
}

int Play(const SelfPlaySettings &s) {
  testing::internal::CaptureStdout();
  const int written = RunSelfPlay(s);
  testing::internal::GetCapturedStdout();
  return written;
}

}  // namespace

// The file depends on the seed alone, not on how the games were shared
// among processes; every line is a legal, quiet position with a result and
// a score, and the tuner reads every one of them.
TEST(SelfPlay, SeedDecidesTheFileAndItsPositionsAreLegalAndQuiet) {
  init_personality();
  const std::string two = Scratch("two.txt"), one = Scratch("one.txt"), other = Scratch("other.txt");
  ASSERT_EQ(Play(Settings(two, 11, 2)), 1);
  ASSERT_EQ(Play(Settings(one, 11, 1)), 1);
  ASSERT_EQ(Play(Settings(other, 12, 2)), 1);
  const std::string text = ReadFile(two);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text, ReadFile(one));
  EXPECT_NE(text, ReadFile(other));
  for (const std::string &name : {two, one, other}) {
    EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(name + ".part0"));
    EXPECT_FALSE(std::filesystem::exists(name + ".part1"));
  }

  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    const size_t bar1 = line.find(" | "), bar2 = line.rfind(" | ");
    ASSERT_NE(bar1, std::string::npos) << line;
    ASSERT_LT(bar1, bar2) << line;
    const std::string fen = line.substr(0, bar1);
    const std::string result = line.substr(bar1 + 3, bar2 - bar1 - 3);
    EXPECT_TRUE(result == "1" || result == "0.5" || result == "0") << line;
    char *end = nullptr;
    const std::string score = line.substr(bar2 + 3);
    strtol(score.c_str(), &end, 10);
    EXPECT_EQ(*end, '\0') << line;
    ASSERT_EQ(SetUpPosition(fen.c_str()), nullptr) << line;
    Board b = Current_Board;
    EXPECT_TRUE(QuietForTuning(&b)) << line;
  }
  EXPECT_GT(count, 20);

  std::vector<PackedPosition> positions;
  std::vector<int> scores;
  TuneCounts counts;
  ASSERT_TRUE(ReadLabelledPositions(two.c_str(), 1000000, positions, scores, &counts));
  EXPECT_EQ(counts.bad_games, 0);
  EXPECT_EQ(counts.usable, count);
  for (const std::string &name : {two, one, other}) std::filesystem::remove(name);
}

TEST(SelfPlay, UnwritableFileOrMissingOpeningsWriteNothing) {
  init_personality();
  SelfPlaySettings s = Settings("/nonexistent-dir/out.txt", 1, 2);
  EXPECT_EQ(Play(s), 0);
  const std::string out = Scratch("none.txt");
  s = Settings(out, 1, 1);
  snprintf(s.openings, sizeof s.openings, "%s", Scratch("no-openings.epd").c_str());
  EXPECT_EQ(Play(s), 0);
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(SelfPlay, CommandLineSwitches) {
  const SelfPlaySettings saved = SelfPlayArgs;
  const char *args[] = {"caldrix",    "selfplay=Out.txt", "games7",       "nodes=900",
                        "seed42",     "processes1",       "randomplies3", "openings=My.epd"};
  std::vector<char *> argv;
  for (const char *a : args) argv.push_back(const_cast<char *>(a));
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data()), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(SelfPlayArgs.out, "Out.txt");
  EXPECT_STREQ(SelfPlayArgs.openings, "My.epd");
  EXPECT_EQ(SelfPlayArgs.games, 7);
  EXPECT_EQ(SelfPlayArgs.nodes, 900);
  EXPECT_EQ(SelfPlayArgs.seed, 42);
  EXPECT_EQ(SelfPlayArgs.processes, 1);
  EXPECT_EQ(SelfPlayArgs.random_plies, 3);
  SelfPlayArgs = saved;
}
