// The table of engine options as both protocols read it: one row, one
// range, one setting, whichever front end sets it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "caldrix.h"
#include "front/modes.h"
#include "uci/options.h"
#include "ui/proto2.h"

namespace {

std::string UciSet(const std::string &name, const std::string &value) {
  std::vector<std::string> words = {"name"};
  for (size_t at = 0; at <= name.size();) {
    const size_t end = std::min(name.find(' ', at), name.size());
    words.push_back(name.substr(at, end - at));
    at = end + 1;
  }
  words.push_back("value");
  words.push_back(value);
  testing::internal::CaptureStdout();
  SetOption(words);
  return testing::internal::GetCapturedStdout();
}

std::string XBoardSet(const std::string &name, const std::string &value) {
  testing::internal::CaptureStdout();
  SetEngineOption((name + "=" + value).c_str());
  return testing::internal::GetCapturedStdout();
}

// Every number and check option both protocols offer takes its bounds from
// both and refuses one past them from both, leaving the setting alone.
TEST(EngineOptions, BothProtocolsShareEachRangeAndSetting) {
  int shared = 0;
  for (const EngineOption &o : EngineOptions()) {
    if (o.offered != OFFER_BOTH || (o.kind != OPTION_SPIN && o.kind != OPTION_CHECK)) continue;
    SCOPED_TRACE(o.name);
    shared++;
    const int saved = o.value();
    const bool check = o.kind == OPTION_CHECK;
    const int max = check ? 1 : o.max();
    auto uci = [check](int v) { return check ? std::string(v ? "true" : "false") : std::to_string(v); };
    for (const int v : {o.min, max}) {
      o.apply(v == o.min ? max : o.min);
      EXPECT_EQ(UciSet(o.name, uci(v)), "");
      EXPECT_EQ(o.value(), v);
      o.apply(v == o.min ? max : o.min);
      EXPECT_EQ(XBoardSet(o.name, std::to_string(v)), "");
      EXPECT_EQ(o.value(), v);
    }
    for (const int v : {o.min - 1, max + 1}) {
      const int before = o.value();
      if (!check) {
        EXPECT_NE(UciSet(o.name, uci(v)).find("info string"), std::string::npos);
        EXPECT_EQ(o.value(), before);
      }
      EXPECT_EQ(XBoardSet(o.name, std::to_string(v)),
                "Error (bad value): option " + std::string(o.name) + "=" + std::to_string(v) + "\n");
      EXPECT_EQ(o.value(), before);
    }
    o.apply(saved);
  }
  EXPECT_GT(shared, 0);
}

// A protocol never reaches an option the table does not offer it, and names
// are matched as each protocol does: UCI in any case, XBoard exactly.
TEST(EngineOptions, EachProtocolSeesOnlyItsOwn) {
  const int saved = Ponder;
  EXPECT_EQ(XBoardSet("Ponder", "1"), "Error (unknown option): option Ponder=1\n");
  EXPECT_EQ(Ponder, saved);
  EXPECT_EQ(UciSet("pONDER", saved ? "false" : "true"), "");
  EXPECT_EQ(Ponder, !saved);
  Ponder = saved;
  EXPECT_EQ(XBoardSet("multipv", "2"), "Error (unknown option): option multipv=2\n");
  EXPECT_NE(UciSet("No Such Thing", "1").find("no such option"), std::string::npos);
}

}  // namespace

// The README's options table names, in its "At start-up" column, exactly the
// configuration keys, environment variables and command-line switches of
// each row of the engine's table: "`HASH`", "`BOOKFILE`", "`hash<n>`",
// "`book=`". (tests/readme.py checks the other columns against "uci".)
TEST(EngineOptions, TheReadmeNamesEachStartupKey) {
  FILE *f = std::fopen(CALDRIX_SOURCE_DIR "/README.md", "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  for (const EngineOption &o : EngineOptions()) {
    std::string head = "\n| `";
    head += o.name;
    head += "` |";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << "README.md has no row for " << o.name;
    const std::string row = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    // The sixth cell: | name | type | default | range | XBoard | at start-up | ...
    size_t cell = 0;
    for (int bar = 0; bar < 5 && cell != std::string::npos; bar++) cell = row.find('|', cell + 1);
    ASSERT_NE(cell, std::string::npos) << row;
    const std::string startup = row.substr(cell + 1, row.find('|', cell + 1) - cell - 1);
    std::vector<std::string> names;
    const auto quoted_name = [&names](std::string name) {
      name.insert(name.begin(), '`');
      name.push_back('`');
      names.push_back(name);
    };
    for (const StartupKey &k : o.keys) {
      if (k.file) quoted_name(k.file);
      if (k.env) quoted_name(k.env);
      if (k.sw) {
        std::string sw(k.sw);
        for (char &c : sw) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        if (sw.back() != '=') sw += "<n>";
        quoted_name(sw);
      }
    }
    for (const std::string &name : names)
      EXPECT_NE(startup.find(name), std::string::npos) << o.name << ": " << name << " missing";
    size_t quoted = 0;
    for (char c : startup) quoted += c == '`';
    EXPECT_EQ(quoted, 2 * names.size()) << o.name << ": the README names other keys: " << startup;
  }
}
