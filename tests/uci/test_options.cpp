// The table of engine options as both protocols read it: one row, one
// range, one setting, whichever front end sets it.
#include <gtest/gtest.h>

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
