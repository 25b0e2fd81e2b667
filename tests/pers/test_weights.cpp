/*
 * Checks that phase weights survive a trip through their text file and that faulty files are
 * refused with a precise message. Varied builds a set, Text writes it and returns the bytes, and
 * the tests read those back whole or edited. Text leaves its file at path_ until TearDown, and the
 * tests that load by name depend on that. One test follows the file name through the personality
 * reader, which sets the globals PHASE_FILE and PhaseFileWeights, and the last compares
 * run/neutral.wts with a computed set.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "pers/pers.h"
#include "pers/shipped.h"
#include "pers/weights.h"

namespace {

// A set whose every value differs, within range.
PhaseWeights Varied() {
  // The neutral set is worked out from person, so the record must be at its defaults first to give
  // the same set on each call.
  init_personality();
  PhaseWeights w = NeutralPhaseWeights(person.terms, person);
  for (int i = 0; i < PHASE_TERM_COUNT; ++i) {
    const PhaseWeightRow &r = PHASE_ROWS[i];
    PhaseScore &v = PhaseTerm(w.terms, i);
    const int span = r.max > r.min ? r.max - r.min : 1;
    // Opening values climb from min and endgame values fall from max, wrapping within the range:
    // with limits 0 and 40, row 10 gets 70 % 40 = 30 and 40 - 30 % 40 = 10. A row with a single
    // allowed value keeps its neutral one.
    if (r.max > r.min) v = PhaseScore(r.min + (7 * i) % span, r.max - (3 * i) % span);
  }
  // No two opening values are alike, so a swapped square or piece shows. Square 10 of piece 2 gets
  // -62 and 130.
  for (int p = 0; p < PST_PIECES; ++p)
    for (int sq = 0; sq < 64; ++sq) w.pst[p][sq] = PhaseScore(p * 64 + sq - 200, 150 - sq * p);
  return w;
}

class WeightsFile : public testing::Test {
 protected:
  void SetUp() override {
    path_ = testing::TempDir() + "caldrix_test.wts";
    init_personality();
  }
  void TearDown() override {
    std::remove(path_.c_str());
    init_personality();
  }
  std::string Text(const PhaseWeights &w) {
    EXPECT_EQ(WritePhaseWeights(path_.c_str(), w), 1);
    // Binary mode keeps the writer's own line ends, which the tests search for when they edit the
    // text.
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Reads `text` as the file "t.wts"; the set it fills starts as `sentinel`.
  bool Read(const std::string &text, PhaseWeights *out, std::string *error) {
    FILE *f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    const bool ok = ReadPhaseWeights(f, "t.wts", out, error);
    std::fclose(f);
    return ok;
  }
  std::string path_;
};

TEST_F(WeightsFile, WhatIsWrittenReadsBackTheSame) {
  const PhaseWeights w = Varied();
  const std::string text = Text(w);
  PhaseWeights back{};
  std::string error;
  ASSERT_TRUE(LoadPhaseWeights(path_.c_str(), &back, &error)) << error;
  EXPECT_EQ(std::memcmp(&back, &w, sizeof w), 0);

  // CRLF line ends, comments, blank lines and extra blanks change nothing.
  std::string edited;
  // Every line end, those inside tables included, becomes two blanks, a comment, a CRLF and an
  // empty line.
  for (char c : text) edited += c == '\n' ? std::string("  # note\r\n\r\n") : std::string(1, c);
  PhaseWeights again{};
  ASSERT_TRUE(Read("# a hand-edited file\n" + edited, &again, &error)) << error;
  EXPECT_EQ(std::memcmp(&again, &w, sizeof w), 0);
}

// Each fault is reported with the file and the line, and the set is left
// as it was: nothing is half applied.
TEST_F(WeightsFile, ABadLineIsReportedAndNothingIsApplied) {
  const std::string good = Text(Varied());
  // Gives the number, counted from 1, of the first line that begins with start. The match is the
  // newline before that line, so n begins at 2: one for this newline and one for counting from 1.
  // The very first line of the file cannot be found this way.
  auto line_of = [&good](const std::string &start) {
    const size_t at = good.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    int n = 2;
    for (size_t i = 0; i < at; ++i) n += good[i] == '\n';
    return n;
  };
  // Swaps a whole line but keeps its newline, so the numbers line_of took from good still hold.
  // The blank at the end of a name such as "isolated " keeps it from matching a longer name.
  auto replace = [&good](const std::string &from, const std::string &to) {
    std::string s = good;
    const size_t at = s.find("\n" + from);
    const size_t end = s.find('\n', at + 1);
    return s.replace(at + 1, end - at - 1, to);
  };
  const int table = line_of("pst knight endgame");
  // A fault on a line is expected with file and line number, something missing without. In the
  // pawn cases, 18 is the length of the table's header with the newlines on both sides, so the
  // appended row is the table's first, one line below the header. In the last case the length 14
  // keeps the zero byte, which the message shows as a question mark.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {replace("knight_score ", "knight_score 320 900"),
       "t.wts:" + std::to_string(line_of("knight_score ")) + ": knight_score: 900 is outside 270 to 370"},
      {replace("isolated ", "isolated 6 -1"),
       "t.wts:" + std::to_string(line_of("isolated ")) + ": isolated: -1 is outside 0 to 40"},
      {replace("isolated ", "isolated 6"),
       "t.wts:" + std::to_string(line_of("isolated ")) + ": isolated needs an opening and an endgame value"},
      {replace("isolated ", "isolated 6 x7"),
       "t.wts:" + std::to_string(line_of("isolated ")) + ": \"x7\" is no number"},
      {replace("isolated ", "isolatd 6 6"),
       "t.wts:" + std::to_string(line_of("isolated ")) + ": no weight \"isolatd\""},
      {replace("isolated ", "doubled 6 6"),
       "t.wts:" + std::to_string(line_of("isolated ")) + ": doubled comes twice"},
      {replace("isolated ", "# isolated 6 6"), "weight isolated is missing"},
      {replace("pst knight endgame", "pst knight middlegame"),
       "t.wts:" + std::to_string(table) + ": the phase is opening or endgame, not \"middlegame\""},
      {replace("pst knight endgame", "pst knave endgame"),
       "t.wts:" + std::to_string(table) + ": no piece \"knave\""},
      {replace("pst knight endgame", "pst knight opening"),
       "t.wts:" + std::to_string(table) + ": the knight opening table comes twice"},
      {good.substr(0, good.find("\npst king endgame") + 1), "the king endgame table is missing"},
      {good.substr(0, good.rfind('\n', good.size() - 2) + 1), "the file ends inside a table"},
      {good.substr(0, good.find("\npst pawn opening") + 18) + "1 2 3 4 5 6 7\n",
       "t.wts:" + std::to_string(line_of("pst pawn opening") + 1) + ": a table row needs 8 values, found 7"},
      {good.substr(0, good.find("\npst pawn opening") + 18) + "1 2 3 4 5 6 7 401\n",
       "t.wts:" + std::to_string(line_of("pst pawn opening") + 1) + ": table value 401 is outside -400 to 400"},
      {std::string("isolated 6 6\0\n", 14), "t.wts:1: \"6?\" is no number"},
  };
  for (const auto &c : cases) {
    PhaseWeights out = Varied();
    const PhaseWeights before = out;
    std::string error;
    EXPECT_FALSE(Read(c.text, &out, &error)) << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error << "\nwanted: " << c.error;
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0) << c.error;
  }

  // Not a regular file, or no file at all.
  PhaseWeights out{};
  std::string error;
  // This device never ends, so reading it as text would not finish; the loader must refuse it for
  // its kind.
  EXPECT_FALSE(LoadPhaseWeights("/dev/zero", &out, &error));
  EXPECT_EQ(error, "/dev/zero: not a regular file");
  EXPECT_FALSE(LoadPhaseWeights((path_ + ".none").c_str(), &out, &error));
  EXPECT_EQ(error, path_ + ".none: missing");
  // XBoard drops an engine whose output holds any of these (it reads them as a failed start).
  for (const char *phrase : {"unknown host", "No remote directory", "not found", "No such file",
                             "can't alloc", "Permission denied"})
    EXPECT_EQ(error.find(phrase), std::string::npos) << phrase;
}

// The personality names the file; its weights load with it, a file that does
// not load leaves the name and the weights as they were, and a personality
// written out names the file again.
TEST_F(WeightsFile, ThePersonalityNamesTheFile) {
  const PhaseWeights w = Varied();
  // Called for the file it leaves at path_, which the personality lines below name.
  Text(w);
  auto read = [](const std::string &text) {
    FILE *f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    testing::internal::CaptureStdout();
    read_person(f);
    std::fclose(f);
    return testing::internal::GetCapturedStdout();
  };
  init_personality();
  const unsigned version = PersonalityVersion;
  EXPECT_EQ(read("1 person.use_phase\n" + path_ + " person.weights\r\n"), "");
  EXPECT_STREQ(PHASE_FILE, path_.c_str());
  EXPECT_EQ(std::memcmp(&PhaseFileWeights, &w, sizeof w), 0);
  // The count must rise by at least two over these two lines, for example from 5 to 7.
  EXPECT_GT(PersonalityVersion, version + 1);

  const std::string missing = path_ + ".none";
  EXPECT_NE(read(missing + " person.weights\n").find("Weights file not loaded: " + missing), std::string::npos);
  EXPECT_NE(read("  person.weights\n").find("needs a file name"), std::string::npos);
  EXPECT_STREQ(PHASE_FILE, path_.c_str());
  EXPECT_EQ(std::memcmp(&PhaseFileWeights, &w, sizeof w), 0);

  const std::string per = path_ + ".per";
  ASSERT_EQ(WritePersonalityFile(per.c_str(), person), 1);
  // Clears the name, so the one found after the next read must come from the written personality.
  // The weights file at path_ must still exist at that point.
  init_personality();
  EXPECT_STREQ(PHASE_FILE, "");
  FILE *f = std::fopen(per.c_str(), "r");
  ASSERT_NE(f, nullptr);
  testing::internal::CaptureStdout();
  read_person(f);
  testing::internal::GetCapturedStdout();
  std::fclose(f);
  std::remove(per.c_str());
  EXPECT_STREQ(PHASE_FILE, path_.c_str());
  EXPECT_EQ(person.use_phase, 1);
}

}  // namespace

namespace {

// run/neutral.wts is the neutral set of the shipped personality: with it,
// the tapered evaluation plays as the shipped engine does.
TEST(ShippedWeights, NeutralFileIsTheShippedPersonalitysNeutralSet) {
  LoadShippedPersonality();
  // Computed before the reset below, which puts person back to its defaults.
  const PhaseWeights want = NeutralPhaseWeights(person.terms, person);
  init_personality();
  PhaseWeights file;
  std::string error;
  ASSERT_TRUE(LoadPhaseWeights(CALDRIX_SOURCE_DIR "/run/neutral.wts", &file, &error)) << error;
  // Goes term by term first, to name a weight that differs; the byte comparison after it also
  // covers the tables.
  for (int i = 0; i < PHASE_TERM_COUNT; ++i)
    EXPECT_EQ(PhaseTerm(file.terms, i), PhaseTerm(want.terms, i)) << PHASE_ROWS[i].name;
  EXPECT_EQ(std::memcmp(&file, &want, sizeof file), 0);
}

}  // namespace
