#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include "board/board.h"
#include "book/pgn.h"
#include "moves/checks.h"
#include "moves/moves.h"
#include "moves/position.h"
#include "pers/pers.h"
#include "shell/config.h"
#include "search/frontend.h"
#include "tune/nnuedata.h"
#include "tune/selfplay.h"
#include "tune/tune.h"
#include "uci/output.h"

namespace {

const std::string kGames = std::string(CALDRIX_SOURCE_DIR) + "/tests/tune/games.pgn";

std::string Scratch(const std::string &name) {
  // The process id keeps two test runs at once (two builds, two trees) apart.
  return (std::filesystem::temp_directory_path() /
          ("caldrix_selfplay_" + std::to_string(getpid()) + "_" + name)).string();
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The board, side, castling and en-passant fields of a FEN.
std::string Placement(const std::string &fen) {
  std::istringstream in(fen);
  std::string a, b, c, d;
  in >> a >> b >> c >> d;
  return a + " " + b + " " + c + " " + d;
}

SelfPlaySettings Settings(const std::string &out, int64_t seed, int processes,
                          const std::string &openings = "") {
  SelfPlaySettings s = SelfPlayArgs;
  snprintf(s.out, sizeof s.out, "%s", out.c_str());
  snprintf(s.openings, sizeof s.openings, "%s", openings.c_str());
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

// Every position of the games of a PGN file from the first to the last
// opening ply, as the placement fields of its FEN.
std::set<std::string> OpeningPositions(const std::string &pgn) {
  std::set<std::string> out;
  FILE *f = fopen(pgn.c_str(), "r");
  if (!f) return out;
  std::vector<MOVE> moves;
  int winner = 0, rating = 0;
  testing::internal::CaptureStdout();
  while (!feof(f)) {
    if (!ImportPGNGame(f, moves, &winner, &rating)) continue;
    Board b;
    SetBoard(&b, START_FEN);
    for (int ply = 1; ply <= SELFPLAY_PGN_LAST_PLY && ply <= static_cast<int>(moves.size()); ++ply) {
      DoMove(&b, moves[ply - 1]);
      char fen[FEN_SIZE];
      BoardToFEN(&b, fen);
      if (ply >= SELFPLAY_PGN_FIRST_PLY) out.insert(Placement(fen));
    }
  }
  testing::internal::GetCapturedStdout();
  fclose(f);
  return out;
}

}  // namespace

// The file depends on the seed alone, not on how the games were shared
// among processes, for each opening source and both formats; the binary
// file holds exactly what converting the text gives, and every position
// is legal, not in check, with a result and a score that is no mate.
TEST(SelfPlay, SeedDecidesTheFileAndItsPositionsAreQuiet) {
  init_personality();
  for (const std::string &openings : {std::string(), kGames}) {
    SCOPED_TRACE(openings);
    std::string files[2][3];  // text, binary: seed 11 on 2 and 1 processes, seed 12
    for (int binary = 0; binary < 2; ++binary) {
      const char *ext = binary ? ".bin" : ".txt";
      const std::string names[3] = {Scratch(std::string("two") + ext), Scratch(std::string("one") + ext),
                                    Scratch(std::string("other") + ext)};
      ASSERT_EQ(Play(Settings(names[0], 11, 2, openings)), 1);
      ASSERT_EQ(Play(Settings(names[1], 11, 1, openings)), 1);
      ASSERT_EQ(Play(Settings(names[2], 12, 2, openings)), 1);
      for (int i = 0; i < 3; ++i) {
        files[binary][i] = ReadFile(names[i]);
        EXPECT_FALSE(std::filesystem::exists(names[i] + ".tmp"));
        EXPECT_FALSE(std::filesystem::exists(names[i] + ".part0"));
        EXPECT_FALSE(std::filesystem::exists(names[i] + ".part1"));
        std::filesystem::remove(names[i]);
      }
      ASSERT_FALSE(files[binary][0].empty());
      EXPECT_EQ(files[binary][0], files[binary][1]);
      EXPECT_NE(files[binary][0], files[binary][2]);
    }

    const std::string text = Scratch("text.txt"), converted = Scratch("converted.bin");
    std::ofstream(text, std::ios::binary) << files[0][0];
    ConvertCounts counts;
    std::string error;
    testing::internal::CaptureStdout();
    const bool ok = ConvertSelfPlayText(text.c_str(), converted.c_str(), &counts, &error);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(counts.refused, 0);
    EXPECT_EQ(ReadFile(converted), files[1][0]);

    std::vector<TrainingPosition> positions;
    ASSERT_TRUE(ReadTrainingFile(converted.c_str(), positions, &error)) << error;
    EXPECT_GT(positions.size(), 20u);
    std::istringstream lines(files[0][0]);
    std::string line;
    for (const TrainingPosition &t : positions) {
      ASSERT_TRUE(std::getline(lines, line));
      const std::string fen = line.substr(0, line.find(" | "));
      ASSERT_EQ(SetUpPosition(fen.c_str()), nullptr) << line;
      EXPECT_FALSE(InCheck(&Current_Board, Current_Board.side)) << line;
      EXPECT_LT(std::abs(t.score), TRAINING_MAX_SCORE) << line;
      Board b;
      UnpackPosition(t.packed, &b);
      char unpacked[FEN_SIZE];
      BoardToFEN(&b, unpacked);
      EXPECT_EQ(Placement(unpacked), Placement(fen)) << line;
    }
    std::filesystem::remove(text);
    std::filesystem::remove(converted);
  }
}

// A game starts from an opening whose first search is not yet decided:
// from a file with a queen up for White and the start position, only the
// start position; from a PGN file, a position between the first and the
// last opening ply of one of its games.
TEST(SelfPlay, GamesStartFromUndecidedOpenings) {
  init_personality();
  const std::string epd = Scratch("openings.epd");
  std::ofstream(epd) << "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n" << START_FEN
                     << "\n";
  const std::set<std::string> reachable = OpeningPositions(kGames);
  // The worker's silent front end: another test may have left one that
  // plays the searched move into the game.
  const FrontEnd front = Front;
  Front = SilentFrontEnd();
  ASSERT_GT(reachable.size(), 100u);
  struct Case {
    std::string openings;
    int random_plies;
  } cases[] = {{epd, 0}, {kGames, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.openings);
    SelfPlaySettings s = Settings(Scratch("unused.txt"), 5, 1, c.openings);
    s.random_plies = c.random_plies;
    s.nodes = 300;
    SelfPlayOpenings openings;
    std::string error;
    ASSERT_TRUE(ReadSelfPlayOpenings(c.openings.c_str(), &openings, &error)) << error;
    std::set<std::string> seen;
    for (int g = 0; g < 6; ++g) {
      const SelfPlayGame game = PlaySelfPlayGame(s, openings, g);
      const std::string start = Placement(game.opening);
      seen.insert(start);
      if (c.openings == epd) {
        EXPECT_EQ(start, Placement(START_FEN));
      } else {
        EXPECT_TRUE(reachable.count(start)) << game.opening;
      }
    }
    if (c.openings == kGames) {
      EXPECT_GT(seen.size(), 3u);
    }
  }
  Front = front;
  std::filesystem::remove(epd);
}

// The quiet rule for a searched position: its move neither captures nor
// promotes, its side to move is not in check and its score is no mate.
TEST(SelfPlay, QuietForTrainingRule) {
  struct Case {
    const char *fen;
    const char *move;
    int score;
    bool quiet;
  } cases[] = {
      {START_FEN, "e2e4", 30, true},
      {START_FEN, "e2e4", MATE_BOUND + 1, false},
      {START_FEN, "e2e4", -MATE_BOUND - 1, false},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", 0, false},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", 0, false},
      {"8/4P1k1/8/8/8/8/6K1/8 w - - 0 1", "e7e8q", 900, false},
      {"8/4P1k1/8/8/8/8/6K1/8 w - - 0 1", "g2f3", 900, true},
      {"rnbqkbnr/ppppp1pp/8/5p1Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 2", "g7g6", 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    ASSERT_EQ(SetUpPosition(c.fen), nullptr);
    MOVE move = NO_MOVE;
    MOVE legal[MAX_MOVES], list[MAX_MOVES];
    MOVE *end = GenerateMoves(&Current_Board, Current_Board.side, list);
    int n = 0;
    for (MOVE *p = list; p != end; ++p)
      if (IsLegalMove(&Current_Board, *p)) legal[n++] = *p;
    for (int i = 0; i < n; ++i)
      if (UciMoveText(legal[i]) == c.move) move = legal[i];
    ASSERT_NE(move, NO_MOVE);
    EXPECT_EQ(QuietForTraining(Current_Board, move, c.score), c.quiet);
  }
  EXPECT_FALSE(QuietForTraining(Current_Board, NO_MOVE, 0));
}

// A PGN file gives the same openings plain or through xz, each game's
// first plies from the first to the last opening ply; an unreadable or
// empty source is refused with a message and a run writes nothing.
TEST(SelfPlay, OpeningsFromFiles) {
  SelfPlayOpenings plain, packed, none;
  std::string error;
  ASSERT_TRUE(ReadSelfPlayOpenings(kGames.c_str(), &plain, &error)) << error;
  ASSERT_GT(plain.games(), 10);
  for (int g = 0; g < plain.games(); ++g) {
    const uint32_t length = plain.starts[g + 1] - plain.starts[g];
    EXPECT_GE(length, static_cast<uint32_t>(SELFPLAY_PGN_FIRST_PLY));
    EXPECT_LE(length, static_cast<uint32_t>(SELFPLAY_PGN_LAST_PLY));
  }
  const std::string xz = Scratch("games.pgn");
  std::filesystem::copy_file(kGames, xz);
  ASSERT_EQ(system(("xz -f " + xz).c_str()), 0);
  ASSERT_TRUE(ReadSelfPlayOpenings((xz + ".xz").c_str(), &packed, &error)) << error;
  EXPECT_EQ(packed.moves, plain.moves);
  EXPECT_EQ(packed.starts, plain.starts);

  const std::string junk = Scratch("junk.pgn"), damaged = Scratch("damaged.pgn.xz");
  std::ofstream(junk) << "[Event \"x\"]\n\n1.e4 {unclosed\n\x01\x02 garbage\n";
  std::ofstream(damaged) << "not xz data";
  for (const std::string &name : {Scratch("missing.pgn"), Scratch("missing.pgn.xz"), junk, damaged}) {
    error.clear();
    EXPECT_FALSE(ReadSelfPlayOpenings(name.c_str(), &none, &error)) << name;
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }

  init_personality();
  EXPECT_EQ(Play(Settings("/nonexistent-dir/out.txt", 1, 2)), 0);
  const std::string out = Scratch("none.bin");
  EXPECT_EQ(Play(Settings(out, 1, 1, junk)), 0);
  EXPECT_FALSE(std::filesystem::exists(out));
  for (const std::string &name : {xz + ".xz", junk, damaged}) std::filesystem::remove(name);
}

// A limit on the plies read passes over the rest of a game unchecked, and
// the next game is read as without it.
TEST(SelfPlay, PgnReaderStopsAtThePlyLimit) {
  const std::string pgn = Scratch("limit.pgn");
  std::ofstream(pgn) << "[Result \"1-0\"]\n\n1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.Zz9 1-0\n\n"
                     << "[Event \"?\"]\n[Result \"0-1\"]\n\n1.d4 d5 2.c4 e6 0-1\n";
  struct Case {
    int max_plies;
    bool first_read;
    size_t first_plies;
  } cases[] = {{0, false, 0}, {6, true, 6}, {8, true, 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.max_plies);
    FILE *f = fopen(pgn.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::vector<MOVE> moves;
    int winner = 2, rating = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool first = ImportPGNGame(f, moves, &winner, &rating, c.max_plies);
    const size_t first_plies = moves.size();
    const bool second = ImportPGNGame(f, moves, &winner, &rating, c.max_plies);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    fclose(f);
    EXPECT_EQ(first, c.first_read);
    EXPECT_EQ(first_plies, c.first_plies);
    EXPECT_TRUE(second);
    EXPECT_EQ(moves.size(), 4u);
    EXPECT_EQ(winner, 1);
  }
  std::filesystem::remove(pgn);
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

// Shards merge into their records in the order named, under one header;
// an input that is no whole training file stops the merge, names the file
// and leaves the output as it was.
TEST(SelfPlay, MergeTakesWholeTrainingFilesInOrder) {
  init_personality();
  const std::string a = Scratch("merge_a.bin"), b = Scratch("merge_b.bin"),
                    out = Scratch("merged.bin");
  ASSERT_EQ(Play(Settings(a, 21, 1, kGames)), 1);
  ASSERT_EQ(Play(Settings(b, 22, 1, kGames)), 1);
  const std::string ra = ReadFile(a), rb = ReadFile(b);
  ASSERT_GT(ra.size(), static_cast<size_t>(TRAINING_HEADER_BYTES));
  ASSERT_GT(rb.size(), static_cast<size_t>(TRAINING_HEADER_BYTES));
  int64_t positions = 0;
  std::string error;
  ASSERT_TRUE(MergeTrainingFiles(out.c_str(), {b, a, b}, &positions, &error)) << error;
  const std::string body = rb.substr(TRAINING_HEADER_BYTES);
  EXPECT_EQ(ReadFile(out), rb + ra.substr(TRAINING_HEADER_BYTES) + body);
  EXPECT_EQ(positions, static_cast<int64_t>((ra.size() - TRAINING_HEADER_BYTES + 2 * body.size()) /
                                            TRAINING_RECORD_BYTES));

  const std::string bad = Scratch("merge_bad.bin");
  std::string damaged = rb;
  damaged[TRAINING_HEADER_BYTES + TRAINING_RECORD_BYTES + 26] = 3;  // a result above 2
  const struct {
    std::string bytes;  // the second input; empty: no such file
    const char *why;
  } cases[] = {
      {"", "cannot be read"},
      {"CLDXDATA", "not a training file"},
      {std::string("CLDXDATB") + rb.substr(8), "not a training file"},
      {rb + "abc", "partial last record"},
      {damaged, "damaged record 2"},
  };
  const std::string kept = ReadFile(out);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove(bad);
    if (!c.bytes.empty()) std::ofstream(bad, std::ios::binary) << c.bytes;
    EXPECT_FALSE(MergeTrainingFiles(out.c_str(), {a, bad}, &positions, &error));
    EXPECT_EQ(error, bad + ": " + c.why);
    EXPECT_EQ(positions, 0);
    EXPECT_EQ(ReadFile(out), kept);
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
  }
  EXPECT_FALSE(MergeTrainingFiles(out.c_str(), {}, &positions, &error));
  for (const std::string &f : {a, b, out, bad}) std::filesystem::remove(f);
}
