/*
 * Checks how personality text is read into the global record person, and that the parameter tables
 * agree with the shipped default file and the reference page. Row joins the two tables under one
 * index, and Fields and Defaults give the record and the table defaults as arrays in that order,
 * so a test can compare the whole record and notice a stray write. Read hands text straight to
 * read_person, while Load goes through a named file and LoadPersonalityFile. Both return the
 * captured stdout, because the exact messages are checked too.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "caldrix.h"
#include "pers/pers.h"

namespace {

constexpr int ALL = PERSON_COUNT + PERSON_EXTRA;

// The row of record field i: the specified table, then the additions.
const PersonalityParam &Row(int i) {
  return i < PERSON_COUNT ? phunk_list[i] : phunk_extra[i - PERSON_COUNT];
}

// The record as an array in table order, to compare every field at once.
std::array<int, ALL> Fields() {
  std::array<int, ALL> v;
  // The memcpy below needs the record to be exactly one int per table row; a field added without
  // its row, or a row without its field, stops the build here.
  static_assert(sizeof v == sizeof person);
  std::memcpy(v.data(), &person, sizeof person);
  return v;
}

std::array<int, ALL> Defaults() {
  std::array<int, ALL> v;
  for (int i = 0; i < ALL; ++i) v[i] = Row(i).def;
  return v;
}

// person and PERSON_FILE are globals shared with every other test in the program, so each test
// starts from the defaults and leaves the defaults and the old file name behind.
class PersonalityFile : public testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(saved_name_, PERSON_FILE, sizeof saved_name_);
    path_ = testing::TempDir() + "caldrix_test.per";
    init_personality();
  }
  void TearDown() override {
    // Tests that never call Load have no such file; the failed remove is harmless and its result
    // ignored.
    std::remove(path_.c_str());
    std::memcpy(PERSON_FILE, saved_name_, sizeof saved_name_);
    init_personality();
  }

  // Runs read_person over `text`; returns what it printed.
  std::string Read(const std::string &text, int *result = nullptr) {
    FILE *f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    // Writing by size rather than as a C string keeps embedded NUL bytes, which the binary line
    // test relies on.
    std::fwrite(text.data(), 1, text.size(), f);
    // Reading after writing on one stream needs a repositioning call, and read_person has to start
    // at the first byte.
    std::rewind(f);
    testing::internal::CaptureStdout();
    int r = read_person(f);
    std::string out = testing::internal::GetCapturedStdout();
    std::fclose(f);
    if (result) *result = r;
    return out;
  }

  // Writes `text` to a file named in PERSON_FILE and loads it.
  std::string Load(const std::string &text) {
    // Binary mode keeps line endings exactly as the test gives them.
    FILE *f = std::fopen(path_.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    // LoadPersonalityFile takes no argument: the name reaches it through this global.
    std::snprintf(PERSON_FILE, NAME_SIZE, "%s", path_.c_str());
    testing::internal::CaptureStdout();
    LoadPersonalityFile();
    return testing::internal::GetCapturedStdout();
  }

  std::string path_;
  char saved_name_[NAME_SIZE];
};

TEST(PersonalityTable, RowsAreWellFormed) {
  int ids = 0;
  for (int i = 0; i < PERSON_COUNT; ++i) {
    const PersonalityParam &row = phunk_list[i];
    ASSERT_NE(row.name, nullptr) << i;
    EXPECT_EQ(std::strncmp(row.name, "person.", 7), 0) << row.name;
    EXPECT_LE(row.min, row.def) << row.name;
    EXPECT_LE(row.def, row.max) << row.name;
    // Ids 38 and 39 are not used: index 36 has id 37, index 37 has id 40, and the last row, index
    // 101, has id 104.
    EXPECT_EQ(row.id, i < 37 ? i + 1 : i + 3) << row.name;
    if (i > 0) {
      // Strictly rising names also rule out duplicates.
      EXPECT_LT(std::strcmp(phunk_list[i - 1].name, row.name), 0) << row.name;
    }
    ++ids;
  }
  EXPECT_EQ(ids, 102);
  // The table holds one row more than PERSON_COUNT: a null name marks the end, and its id 105 is
  // why the additions start at 106.
  EXPECT_EQ(phunk_list[PERSON_COUNT].name, nullptr);
  EXPECT_EQ(phunk_list[PERSON_COUNT].id, 105);
}

// The additions: well-formed rows with ids from 106 on, every switch off by
// default, no name shared with the specified table, and an end row.
TEST(PersonalityTable, AddedRowsAreWellFormedAndOff) {
  for (int i = 0; i < PERSON_EXTRA; ++i) {
    const PersonalityParam &row = phunk_extra[i];
    ASSERT_NE(row.name, nullptr) << i;
    EXPECT_EQ(std::strncmp(row.name, "person.", 7), 0) << row.name;
    EXPECT_LE(row.min, row.def) << row.name;
    EXPECT_LE(row.def, row.max) << row.name;
    EXPECT_EQ(row.id, 106 + i) << row.name;
    // 11 is the length of "person.use_", so just the switches must default to 0; other additions
    // may have any default within their range.
    if (std::strncmp(row.name, "person.use_", 11) == 0) {
      EXPECT_EQ(row.def, 0) << row.name;
    }
    for (int j = 0; j < PERSON_COUNT; ++j) EXPECT_STRNE(row.name, phunk_list[j].name);
  }
  EXPECT_EQ(phunk_extra[PERSON_EXTRA].name, nullptr);
}

TEST_F(PersonalityFile, InitSetsEveryDefault) {
  // A fill pattern instead of zero exposes a field that init_personality skips, even one whose
  // default is 0, such as draw_score.
  std::memset(&person, 0x55, sizeof person);
  init_personality();
  EXPECT_EQ(Fields(), Defaults());
  // These literals pin a few defaults independently of the table, which the comparison above takes
  // as its reference.
  EXPECT_EQ(person.window, 29);
  EXPECT_EQ(person.queen_score, 930);
  EXPECT_EQ(person.draw_score, 0);
}

// Every keyword reaches its own field: give each parameter a value of its
// own (its max or its min, whichever differs from the default) and compare
// the whole record.
TEST_F(PersonalityFile, EachKeywordSetsItsField) {
  std::string text;
  auto expected = Defaults();
  for (int i = 0; i < ALL; ++i) {
    const PersonalityParam &row = Row(i);
    // For person.window, default 29 and maximum 60, this picks 60. Both limits are inside the
    // range, so no clamping message may appear.
    int v = row.max != row.def ? row.max : row.min;
    expected[i] = v;
    text += std::to_string(v) + " " + row.name + "\n";
  }
  int result = 0;
  EXPECT_EQ(Read(text, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Fields(), expected);
  EXPECT_EQ(person.isolated_pawn, 40);   // id 37, the last before the gap
  EXPECT_EQ(person.king_safety, 16);     // id 40, the first after it
  EXPECT_EQ(person.window, 60);          // id 104, the last row
  EXPECT_EQ(person.use_clock_plan, 1);   // id 106, the first addition
}

TEST_F(PersonalityFile, OutOfRangeValuesAreClamped) {
  // The number is read leniently: a missing one counts as 0, which avoid_raz_num raises to 3 but
  // king_safety accepts silently, and one too large for int saturates before the range check, as
  // the messages show. A clamped line still counts as read, so the result is 1.
  struct Case {
    const char *line;
    int *field;
    int value;
    const char *message;
  } cases[] = {
      {"300 person.window\n", &person.window, 60,
       "\nperson.window was outside the allowed range of 10 to 60 (given at 300) and was reset to 60\n"},
      {"-60 person.draw_score\n", &person.draw_score, -50,
       "\nperson.draw_score was outside the allowed range of -50 to 50 (given at -60) and was reset to -50\n"},
      {"person.avoid_raz_num\n", &person.avoid_raz_num, 3,
       "\nperson.avoid_raz_num was outside the allowed range of 3 to 5 (given at 0) and was reset to 3\n"},
      {"99999999999 person.use_null\n", &person.use_null, 1,
       "\nperson.use_null was outside the allowed range of 0 to 1 (given at 2147483647) and was reset to 1\n"},
      {"-99999999999 person.delta_level\n", &person.delta_level, 50,
       "\nperson.delta_level was outside the allowed range of 50 to 10000 (given at -2147483648) and was reset to 50\n"},
      {"60 person.window\n", &person.window, 60, ""},
      {"10 person.window\n", &person.window, 10, ""},
      {"person.king_safety\n", &person.king_safety, 0, ""},
      {"2 person.use_clock_plan\n", &person.use_clock_plan, 1,
       "\nperson.use_clock_plan was outside the allowed range of 0 to 1 (given at 2) and was reset to 1\n"},
      {"  +12 junk person.king_safety trailing\n", &person.king_safety, 12, ""},
  };
  for (const Case &c : cases) {
    // Without this reset a row could pass on its predecessor's value: "300 person.window" and "60
    // person.window" both expect 60.
    init_personality();
    int result = 0;
    EXPECT_EQ(Read(c.line, &result), c.message) << c.line;
    EXPECT_EQ(*c.field, c.value) << c.line;
    EXPECT_EQ(result, 1) << c.line;
  }
}

TEST_F(PersonalityFile, CheckRangeAlone) {
  const PersonalityParam &window = phunk_list[PERSON_COUNT - 1];
  ASSERT_STREQ(window.name, "person.window");
  int v = 5;
  testing::internal::CaptureStdout();
  check_range(&v, &window);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nperson.window was outside the allowed range of 10 to 60 (given at 5) and was reset to 10\n");
  EXPECT_EQ(v, 10);
  v = 33;
  testing::internal::CaptureStdout();
  check_range(&v, &window);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(v, 33);
}

TEST_F(PersonalityFile, UnknownKeywordsAreReportedAndSkipped) {
  // One name too long, one in the wrong case, one with nothing after the dot and one without the
  // dot: a keyword must match a table name exactly.
  const char *lines[] = {
      "5 person.king_safety2\n",
      "5 person.King_safety\n",
      "5 person.\n",
      "5 person\n",
  };
  for (int i = 0; i < 4; ++i) {
    int result = 1;
    std::string out = Read(lines[i], &result);
    // The entry is echoed with its own newline and the message adds another, so the output ends in
    // two.
    EXPECT_EQ(out, std::string("\nERROR reading personality.  Did not understand file entry ") + lines[i] + "\n")
        << lines[i];
    EXPECT_EQ(result, 0) << lines[i];
    EXPECT_EQ(Fields(), Defaults()) << lines[i];
  }
  // The keyword starts wherever "person" does.
  EXPECT_EQ(Read("25 xperson.window\n"), "");
  EXPECT_EQ(person.window, 25);
}

// A file written before the losing additions were removed still loads:
// their rows are skipped with a note, and the rows around them are read.
TEST_F(PersonalityFile, RemovedRowsAreSkippedWithANote) {
  int result = 0;
  const std::string out =
      Read("1 person.use_lmp\n40 person.window\n30 person.w_outpost\n1 person.use_iir\n", &result);
  EXPECT_EQ(out,
            "\nperson.use_lmp is no longer used; line skipped\n"
            "\nperson.w_outpost is no longer used; line skipped\n"
            "\nperson.use_iir is no longer used; line skipped\n");
  EXPECT_EQ(result, 1);
  // Comparing the whole record shows that the skipped values, such as the 30 for w_outpost, land
  // in no other field.
  std::array<int, ALL> want = Defaults();
  want[PERSON_COUNT - 1] = 40;  // person.window, the last specified row
  EXPECT_EQ(Fields(), want);
}

TEST_F(PersonalityFile, LinesWithoutKeywordAreSkippedSilently) {
  // Starts at 1 so that the 0 expected below must come from read_person.
  int result = 1;
  EXPECT_EQ(Read("\n# comment\n42\n   \n", &result), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Fields(), Defaults());
}

TEST_F(PersonalityFile, LineEndingsAndLastLineWins) {
  int result = 0;
  EXPECT_EQ(Read("100 person.eval_futility\r\n200 person.eval_futility\r\n40 person.window", &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(person.eval_futility, 200);
  EXPECT_EQ(person.window, 40);  // no final newline
  // Read does not reset the record, so this 15 replaces the 40 from the call before.
  EXPECT_EQ(Read("15\tperson.window\t\n"), "");
  EXPECT_EQ(person.window, 15);
}

TEST_F(PersonalityFile, OverlongAndBinaryLinesAreSafe) {
  std::string text = "33 person.window " + std::string(10000, 'x') + "\n";
  text += std::string(5000, 'y') + " person.nothing\n";
  const char binary[] = "\0\xff\x01person.window\n";
  // The explicit length keeps the bytes after the leading NUL, where a plain C string would end at
  // once; the -1 drops the terminator.
  text += std::string(binary, sizeof binary - 1);
  text += "20 person.queen_trapped\n";
  std::string out = Read(text);
  // The later line wins, so the 33 from the first line is gone by now.
  EXPECT_EQ(person.window, 10);  // the binary line reads 0, clamped to 10
  // This line follows the binary one, so reading must have gone on past it.
  EXPECT_EQ(person.queen_trapped, 20);
  EXPECT_NE(out.find("Did not understand file entry yyyy"), std::string::npos);
  EXPECT_NE(out.find("(given at 0) and was reset to 10"), std::string::npos);
}

TEST_F(PersonalityFile, NullFileIsReported) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_person(nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error reading from personality file\n");
}

TEST_F(PersonalityFile, LoadPrintsAroundTheMessages) {
  // Zeroes the record so that fields the file does not name can match their defaults only if
  // loading sets them first.
  std::memset(&person, 0, sizeof person);
  std::string out = Load("70 person.window\n250 person.delta_level\n");
  EXPECT_EQ(out, "Loading Personality File " + path_ +
                     " ... \nperson.window was outside the allowed range of 10 to 60 (given at 70) "
                     "and was reset to 60\nOK\n");
  auto expected = Defaults();
  expected[PERSON_COUNT - 1] = 60;
  expected[17] = 250;  // delta_level
  EXPECT_EQ(Fields(), expected);
}

TEST_F(PersonalityFile, LoadEmptyFileGivesDefaults) {
  std::memset(&person, 0, sizeof person);
  EXPECT_EQ(Load(""), "Loading Personality File " + path_ + " ... OK\n");
  EXPECT_EQ(Fields(), Defaults());
}

TEST_F(PersonalityFile, LoadMissingFileKeepsDefaults) {
  std::memset(&person, 0, sizeof person);
  // A missing file still resets the record to defaults, unlike the refused names in the next test.
  std::snprintf(PERSON_FILE, NAME_SIZE, "%s", (path_ + ".missing").c_str());
  testing::internal::CaptureStdout();
  LoadPersonalityFile();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Could Not Find Personality File " + path_ + ".missing.  Continuing...\n");
  EXPECT_EQ(Fields(), Defaults());
}

TEST_F(PersonalityFile, ADeviceOrADirectoryChangesNothing) {
  // 50 differs from the default 29, so an untouched record can be told from one reset to defaults.
  Load("50 person.window\n");
  const auto loaded = Fields();
  const std::string in_force = PERSON_FILE;
  for (const char *name : {"/dev/zero", "/dev/urandom", "/"}) {
    std::snprintf(PERSON_FILE, NAME_SIZE, "%s", name);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadPersonalityFile());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Personality File " + std::string(name) + " refused (not a regular file).  Continuing...\n");
    EXPECT_EQ(Fields(), loaded) << name;
    // The refused name was written over the global, so the loader itself must put back the name of
    // the file last loaded.
    EXPECT_EQ(PERSON_FILE, in_force);
  }
}

// The shipped default personality restates every specified default, in
// table order, then sets each addition, in its table order, within range.
TEST(PersonalityDefaultFile, ListsEveryParameterInOrder) {
  FILE *f = std::fopen(CALDRIX_SOURCE_DIR "/run/default.per", "r");
  ASSERT_NE(f, nullptr);
  char line[256];
  int i = 0;
  while (std::fgets(line, sizeof line, f)) {
    // Stops at a surplus line before Row would index past the last addition.
    ASSERT_LT(i, ALL);
    const PersonalityParam &row = Row(i);
    if (i < PERSON_COUNT) {
      // The whole line is compared, so spacing and line ending count too: the last specified row
      // must read "29 person.window" and a newline.
      EXPECT_EQ(std::string(line), std::to_string(row.def) + " " + row.name + "\n");
    } else {
      int value = 0;
      char name[128] = "";
      ASSERT_EQ(std::sscanf(line, "%d %127s", &value, name), 2) << line;
      EXPECT_STREQ(name, row.name);
      // An addition may differ from its table default here, so the shipped file can turn a switch
      // on; just its range is checked.
      EXPECT_GE(value, row.min) << line;
      EXPECT_LE(value, row.max) << line;
    }
    ++i;
  }
  std::fclose(f);
  // Catches a file that ends early, which the loop alone would accept.
  EXPECT_EQ(i, ALL);
}

// docs/personality.md lists every added row with its default and range, as a
// table row "| `person.name` | default | min to max | meaning |".
TEST(PersonalityReference, ListsEveryAddedRow) {
  FILE *f = std::fopen(CALDRIX_SOURCE_DIR "/docs/personality.md", "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  for (int i = 0; i < PERSON_EXTRA; ++i) {
    const PersonalityParam &row = phunk_extra[i];
    // The leading newline ties the match to the start of a line, and the closing bar keeps a
    // maximum of 1 from matching 10. For use_clock_plan the numbers read "0 | 0 to 1".
    const std::string line = "\n| `" + std::string(row.name) + "` | " + std::to_string(row.def) +
                             " | " + std::to_string(row.min) + " to " + std::to_string(row.max) +
                             " | ";
    EXPECT_NE(text.find(line), std::string::npos) << "docs/personality.md lacks" << line;
  }
}

}  // namespace
