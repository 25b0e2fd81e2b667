// The configuration sources: the file's stream of keys, the environment and
// the command-line switches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "caldrix.h"
#include "search/strength.h"
#include "search/threads.h"
#include "shell/config.h"

namespace {

// A snapshot of the settings under test. The names are std::string, so a snapshot owns its text
// and stays unchanged when the global buffers are written again.
struct Settings {
  int hash, wskill, bskill, testtime;
  std::string tb, book, person, epd;
};

Settings Current() {
  return {Params.hash, Params.wskill, Params.bskill, testtime, TB_PATH, BOOK_FILE, PERSON_FILE,
          EPD_FILE};
}

// The inverse of Current. The path settings are fixed buffers of NAME_SIZE bytes, so snprintf cuts
// a longer name to NAME_SIZE - 1 characters and still ends it with a zero byte.
void Apply(const Settings &s) {
  Params.hash = s.hash;
  Params.wskill = s.wskill;
  Params.bskill = s.bskill;
  testtime = s.testtime;
  snprintf(TB_PATH, NAME_SIZE, "%s", s.tb.c_str());
  snprintf(BOOK_FILE, NAME_SIZE, "%s", s.book.c_str());
  snprintf(PERSON_FILE, NAME_SIZE, "%s", s.person.c_str());
  snprintf(EPD_FILE, NAME_SIZE, "%s", s.epd.c_str());
}

// The starting point of the cases below. Their expected rows repeat these values for each setting
// that the input should leave alone.
const Settings kDefaults = {14, 10, 10, 5, "TB", "Caldrix.dat", "default.per", ""};

// EXPECT rather than ASSERT, so one run reports every differing field. The buffers are wrapped in
// std::string to compare their text and not their addresses.
void ExpectSettings(const Settings &want) {
  EXPECT_EQ(Params.hash, want.hash);
  EXPECT_EQ(Params.wskill, want.wskill);
  EXPECT_EQ(Params.bskill, want.bskill);
  EXPECT_EQ(testtime, want.testtime);
  EXPECT_EQ(std::string(TB_PATH), want.tb);
  EXPECT_EQ(std::string(BOOK_FILE), want.book);
  EXPECT_EQ(std::string(PERSON_FILE), want.person);
  EXPECT_EQ(std::string(EPD_FILE), want.epd);
}

// The parsers write to process-wide globals, so each test starts from kDefaults and puts back what
// it found. A test that parses several inputs must call Apply(kDefaults) between them itself.
class ConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before Apply, or TearDown would restore the defaults instead of the earlier
    // values.
    saved_ = Current();
    Apply(kDefaults);
  }
  void TearDown() override { Apply(saved_); }

  // Runs the command line with args, returning its result and its output.
  static int Run(std::vector<std::string> args, std::string *out) {
    // The program name takes slot 0, as in main. It goes in before any pointer is taken, because
    // inserting moves the strings and may reallocate the vector.
    args.insert(args.begin(), "caldrix");
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    // The closing null pointer that main's argv has as well; argc is args.size() and does not
    // count it.
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    const int r = ParseCommandLine(static_cast<int>(args.size()), argv.data());
    *out = testing::internal::GetCapturedStdout();
    return r;
  }

  Settings saved_;
};

TEST_F(ConfigTest, FileKeysAreFoundAnywhereInTheText) {
  // Each case gives all eight settings, so a key that changes a setting other than its own fails
  // too.
  struct Case {
    const char *text;
    Settings want;
  } cases[] = {
      {"HASH 16\nTBLOC /data/egtb\nOPBOOK my.dat\nPERSON aggressive.per\nWSKILL 9\nBSKILL 8\n",
       {16, 9, 8, 5, "/data/egtb", "my.dat", "aggressive.per", ""}},
      // Keys inside other text, CRLF line ends, no final newline.
      {"we play with WSKILL 4 and OPBOOK notes.dat today\r\nBSKILL\t\t2",
       {14, 4, 2, 5, "TB", "notes.dat", "default.per", ""}},
      // A key breaking off is abandoned at the differing character, which
      // may start the key itself.
      {"HHASH 12 TBLOX /no WWSKILL 3 PERSO PERSON p.per",
       {12, 3, 10, 5, "TB", "Caldrix.dat", "p.per", ""}},
      // Keys are case-sensitive; the last of repeated keys wins.
      {"hash 3 Hash 4 HASH 5 HASH 6", {6, 10, 10, 5, "TB", "Caldrix.dat", "default.per", ""}},
      // Text that is no number reads as 0; the value runs over line ends.
      {"HASH many\nWSKILL\n\n-7", {0, -7, 10, 5, "TB", "Caldrix.dat", "default.per", ""}},
      // A word key at the very end leaves its setting alone.
      {"OPBOOK   \n", kDefaults},
      {"", kDefaults},
      {"HASH 99999999999999999999", {2147483647, 10, 10, 5, "TB", "Caldrix.dat", "default.per", ""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Without this reset the first case's HASH 16 would carry over into the second, which expects
    // 14.
    Apply(kDefaults);
    ParseConfigText(c.text, strlen(c.text));
    ExpectSettings(c.want);
  }
}

// The length is passed separately from the text, so a zero byte ends a name but not the parse:
// TBLOC stands behind one and is still found. PERSON likewise must be found after a name too long
// for its buffer.
TEST_F(ConfigTest, FileReaderTakesBinaryAndOverlongText) {
  const std::string longName(400, 'x');
  std::string text = "OPBOOK " + longName + " PERSON a";
  // Added as a single character, since a zero byte inside a literal would end the C string there.
  text.push_back('\0');
  text += "b.per TBLOC \x01\xff\x02";
  ParseConfigText(text.data(), text.size());
  EXPECT_EQ(std::string(BOOK_FILE), longName.substr(0, NAME_SIZE - 1));
  EXPECT_EQ(std::string(PERSON_FILE), "a");  // a name ends at a zero byte
  EXPECT_EQ(std::string(TB_PATH), "\x01\xff\x02");
}

// A variable set to the empty string clears its setting, while an unset one leaves it as it was.
TEST_F(ConfigTest, EnvironmentOverridesAndEmpties) {
  setenv("EGTBPATH", "/env/tb", 1);
  setenv("BOOKFILE", "", 1);
  unsetenv("PERSONALITYFILE");
  GetEnvironmentVars();
  EXPECT_EQ(std::string(TB_PATH), "/env/tb");
  EXPECT_EQ(std::string(BOOK_FILE), "");
  EXPECT_EQ(std::string(PERSON_FILE), "default.per");
  setenv("PERSONALITYFILE", std::string(300, 'p').c_str(), 1);
  GetEnvironmentVars();
  EXPECT_EQ(strlen(PERSON_FILE), static_cast<size_t>(NAME_SIZE - 1));
  // The environment belongs to the whole process and TearDown resets only the settings, so the
  // variables are removed here.
  unsetenv("EGTBPATH");
  unsetenv("BOOKFILE");
  unsetenv("PERSONALITYFILE");
}

// A file name takes the rest of its argument and keeps its case. If epdtest=STS1.epd were scanned
// on, its "ST1" would set testtime to 1; the case expects 5. A number ends at the first non-digit,
// so hash16wskill3st7 goes on to the next switch after 16 and after 3.
TEST_F(ConfigTest, CommandLineSwitches) {
  struct Case {
    std::vector<std::string> args;
    Settings want;
  } cases[] = {
      {{"hash14"}, {14, 10, 10, 5, "TB", "Caldrix.dat", "default.per", ""}},
      {{"hash=14"}, {0, 10, 10, 5, "TB", "Caldrix.dat", "default.per", ""}},
      {{"HASH18", "wskill12", "Bskill-3"}, {18, 12, -3, 5, "TB", "Caldrix.dat", "default.per", ""}},
      {{"book=Openings/Main.dat"}, {14, 10, 10, 5, "TB", "Openings/Main.dat", "default.per", ""}},
      {{"Book=x", "PERSON=My.per", "tbloc=/data/EGTB"},
       {14, 10, 10, 5, "/data/EGTB", "x", "My.per", ""}},
      {{"epdtest=wac.epd", "st10"}, {14, 10, 10, 10, "TB", "Caldrix.dat", "default.per", "wac.epd"}},
      {{"st10", "epdtest=wac.epd"}, {14, 10, 10, 10, "TB", "Caldrix.dat", "default.per", "wac.epd"}},
      {{"epdtest=wac.epd"}, {14, 10, 10, 5, "TB", "Caldrix.dat", "default.per", "wac.epd"}},
      // Several switches in one argument.
      {{"hash16wskill3st7"}, {16, 3, 10, 7, "TB", "Caldrix.dat", "default.per", ""}},
      // Letters of a file name never act as switches.
      {{"epdtest=STS1.epd", "book=HASH.dat"},
       {14, 10, 10, 5, "TB", "HASH.dat", "default.per", "STS1.epd"}},
      {{"tbloc=" + std::string(300, 'd')},
       {14, 10, 10, 5, std::string(NAME_SIZE - 1, 'd'), "Caldrix.dat", "default.per", ""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0]);
    Apply(kDefaults);
    std::string out;
    EXPECT_EQ(Run(c.args, &out), 1);
    ExpectSettings(c.want);
  }
}

TEST_F(ConfigTest, CommandLineEchoesItsArguments) {
  std::string out;
  // With no arguments even the count line is left out.
  EXPECT_EQ(Run({}, &out), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Run({"book=Openings/Main.dat", "wSkill5"}, &out), 1);
  // The echo shows switches in capitals but leaves the file name after "=" in its own spelling.
  EXPECT_EQ(out,
            "2 Argument(s) Obtained\n"
            "Argument 1: BOOK=Openings/Main.dat\n"
            "Argument 2: WSKILL5\n");
}

TEST_F(ConfigTest, HelpStopsAfterTheArgumentsBeforeIt) {
  // Compared character for character, so a change to the printed help must be made here as well.
  const std::string help =
      "Command Line Arguments:\n\n"
      "?, help            - Print this file\n"
      "hash<num>          - Set the hash table size (2^n kb)\n"
      "tbloc=<directory>  - Set the tablebase location\n"
      "book=<filename>    - Set the opening book\n"
      "person=<filename>  - Set the personality file\n"
      "wskill<num>        - Set the skill level for white (1 to 10)\n"
      "bskill<num>        - Set the skill level for black (1 to 10)\n"
      "epdtest=<file>     - Run an EPD test and quit immediately\n"
      "st<num>            - Set the time per move for an EPD test (default 5s)\n"
      "tune=<file>        - Tune the personality from the games of a PGN file and quit\n"
      "tuneout=<file>     - Set the personality file the tuner writes (default tune-out.per)\n"
      "threads<num>       - Search with this many threads (default 1)\n"
      "elo<num>           - Play at about this Elo (1000 to 2400; 0 plays at full strength)\n"
      "selfplay=<file>    - Play the engine against itself, write labelled positions and quit\n"
      "bench              - Run the search benchmark and quit (first argument only)\n"
      "--version          - Print the name and version and quit\n";
  std::string out;
  // The count covers all three arguments, but the echo and the settings stop at Help: hash16
  // before it acts, book=never.dat after it does neither.
  EXPECT_EQ(Run({"hash16", "Help", "book=never.dat"}, &out), 0);
  EXPECT_EQ(out, "3 Argument(s) Obtained\nArgument 1: HASH16\nArgument 2: HELP\n" + help);
  EXPECT_EQ(Params.hash, 16);
  EXPECT_EQ(std::string(BOOK_FILE), "Caldrix.dat");

  Apply(kDefaults);
  // A "?" anywhere in an argument turns the whole of it into a help request, so its wskill3 is not
  // applied and the skill stays at 10.
  EXPECT_EQ(Run({"wskill3?"}, &out), 0);
  EXPECT_EQ(out, "1 Argument(s) Obtained\nArgument 1: WSKILL3?\n" + help);
  EXPECT_EQ(Params.wskill, 10);

  Apply(kDefaults);
  EXPECT_EQ(Run({"-h"}, &out), 0);
  EXPECT_EQ(out, "1 Argument(s) Obtained\nArgument 1: -H\n" + help);
}

// Words that hold no switch are named in one line after the echo, in their
// own spelling, and the rest still act; the switches added since take a
// "=" before their number, the original ones keep reading it as 0.
TEST_F(ConfigTest, UnknownWordsAreNamedAndAddedSwitchesTakeEquals) {
  // These three are not part of Settings, so the fixture does not restore them. The checks below
  // are all EXPECTs, which do not leave the test early, so the restoring lines at its end are
  // reached.
  const int threads = Threads, elo = StrengthElo, limit = LimitStrength;
  std::string out;
  EXPECT_EQ(Run({"foo", "--threads=3", "-x", "hash=16", "--elo=1800"}, &out), 1);
  EXPECT_EQ(out,
            "5 Argument(s) Obtained\n"
            "Argument 1: FOO\n"
            "Argument 2: --THREADS=3\n"
            "Argument 3: -X\n"
            "Argument 4: HASH=16\n"
            "Argument 5: --ELO=1800\n"
            "Unknown argument(s) ignored: foo -x\n");
  EXPECT_EQ(Threads, 3);
  EXPECT_EQ(StrengthElo, 1800);
  // Giving an Elo also switches the strength limit on.
  EXPECT_EQ(LimitStrength, 1);
  EXPECT_EQ(Params.hash, 0);
  // A second run with known switches only: the list of unknown words must not carry over from the
  // first.
  EXPECT_EQ(Run({"hash16", "wskill3"}, &out), 1);
  EXPECT_EQ(out.find("Unknown"), std::string::npos);
  Threads = threads;
  StrengthElo = elo;
  LimitStrength = limit;
}

}  // namespace
